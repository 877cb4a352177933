import { describe, expect, it } from 'vitest';
import { fileNameOf, folderText, makeFileRecord, sizeText } from './fileRecords';

describe('records the interface makes', () => {
  it.each([
    ['/home/ada/docs/report.pdf', 'report.pdf', '/home/ada/docs'],
    // A backslash is part of a Linux file name, not a separator.
    ['/home/ada/a\\b.pdf', 'a\\b.pdf', '/home/ada'],
    ['/home/ada/report\\', 'report\\', '/home/ada'],
    ['docs\\a.pdf', 'a.pdf', ''],
    ['/home//ada//b.pdf', 'b.pdf', '/home//ada'],
    ['/a.pdf', 'a.pdf', '/'],
    ['a.pdf', 'a.pdf', ''],
    ['C:\\Docs\\a.pdf', 'a.pdf', ''],
    ['/docs/', 'Unknown', '/'],
  ])('%s is named %j in the folder %j', (path, name, folder) => {
    expect([fileNameOf(path), folderText(path)]).toEqual([name, folder]);
  });

  // The host's own size texts (its record tests use the same cases).
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1280, '1.2 KB'],
    [1331, '1.3 KB'],
    [1536, '1.5 KB'],
    [1792, '1.8 KB'],
    [1048575, '1024.0 KB'],
    [1048576, '1.0 MB'],
    [5452595, '5.2 MB'],
    [1073741823, '1024.0 MB'],
    [1073741824, '1.0 GB'],
    [2 ** 41, '2048.0 GB'],
  ])('%d bytes show as %s', (bytes, text) => {
    expect(sizeText(bytes)).toBe(text);
  });

  it('makes an unlocked record dated now, with a given name or the path\'s', () => {
    expect(makeFileRecord('/tmp/x/merged_5.pdf', 2097152, { name: 'Merged Document.pdf', now: 5 })).toEqual({
      name: 'Merged Document.pdf', size: '2.0 MB', date: '5', path: '/tmp/x', full_path: '/tmp/x/merged_5.pdf', is_locked: false,
    });
    expect(makeFileRecord('/a/b.pdf', 10, { now: 7 }).name).toBe('b.pdf');
  });
});
