import { describe, expect, it } from 'vitest';
import { appendToFolder, isPdfPath, joinFolder, parentFolder } from './folders';

describe('folder texts', () => {
  it.each([
    ['/out', 'a.png', '/out/a.png'],
    ['/out/', 'a.png', '/out/a.png'],
    ['C:\\Out', 'a.png', 'C:\\Out\\a.png'],
    ['C:\\Out\\', 'a.png', 'C:\\Out\\a.png'],
    ['D:/images', 'a.png', 'D:/images/a.png'],
    // On this system "\\" is a character of a folder's name.
    ['/tmp/we\\ird', 'a.png', '/tmp/we\\ird/a.png'],
    ['/tmp/odd\\', 'a.png', '/tmp/odd\\/a.png'],
  ])('%s joined with %s is %s', (folder, name, path) => {
    expect(joinFolder(folder, name)).toBe(path);
  });

  it.each([
    ['/out', '/out/a.pdf'],
    ['/out/', '/out//a.pdf'],
    ['C:\\Out', 'C:\\Out\\a.pdf'],
    ['C:\\Out\\', 'C:\\Out\\\\a.pdf'],
    ['/tmp/we\\ird', '/tmp/we\\ird/a.pdf'],
  ])('a.pdf appended to %s is %s', (folder, path) => {
    expect(appendToFolder(folder, 'a.pdf')).toBe(path);
  });

  it.each([
    ['/docs/out/copy.pdf', '/docs/out'],
    ['C:\\Docs/sub\\copy.pdf', 'C:\\Docs/sub'],
    ['D:\\Out/copy.pdf', 'D:\\Out'],
    ['/tmp/we\\ird/copy.pdf', '/tmp/we\\ird'],
    ['/tmp/we\\ird', '/tmp'],
    ['/copy.pdf', ''],
    ['copy.pdf', ''],
  ])('the folder of %s is %j', (path, folder) => {
    expect(parentFolder(path)).toBe(folder);
  });

  it.each([
    ['a.pdf', true],
    ['A.PDF', true],
    ['a.pdf.bak', false],
    ['/out', false],
  ])('%s names a PDF file: %s', (path, expected) => {
    expect(isPdfPath(path)).toBe(expected);
  });
});
