import { describe, expect, it } from 'vitest';
import { isPdfPath, joinFolder, parentFolder } from './folders';

describe('folder texts', () => {
  it.each([
    ['/out', 'a.png', '/out/a.png'],
    ['/out/', 'a.png', '/out/a.png'],
    ['C:\\Out', 'a.png', 'C:\\Out\\a.png'],
    ['C:\\Out\\', 'a.png', 'C:\\Out\\a.png'],
    ['D:/images', 'a.png', 'D:/images/a.png'],
  ])('%s joined with %s is %s', (folder, name, path) => {
    expect(joinFolder(folder, name)).toBe(path);
  });

  it.each([
    ['/docs/out/copy.pdf', '/docs/out'],
    ['C:\\Docs/sub\\copy.pdf', 'C:\\Docs/sub'],
    ['D:\\Out/copy.pdf', 'D:\\Out'],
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
