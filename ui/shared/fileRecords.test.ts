import { describe, expect, it } from 'vitest';
import { fileNameOf, folderText, makeFileRecord, megabytesText } from './fileRecords';

describe('records the interface makes', () => {
  it.each([
    ['/home/ada/docs/report.pdf', 'report.pdf', '/home/ada/docs'],
    ['/home/ada/a\\b.pdf', 'b.pdf', '/home/ada'],
    ['/home//ada//b.pdf', 'b.pdf', '/home//ada'],
    ['/a.pdf', 'a.pdf', '/'],
    ['a.pdf', 'a.pdf', ''],
    ['C:\\Docs\\a.pdf', 'a.pdf', ''],
    ['/docs/', 'Unknown', '/'],
  ])('%s is named %j in the folder %j', (path, name, folder) => {
    expect([fileNameOf(path), folderText(path)]).toEqual([name, folder]);
  });

  it.each([
    [0, '0.00 MB'],
    [4000, '0.00 MB'],
    [262144, '0.25 MB'],
    [1048576 * 3.456, '3.46 MB'],
  ])('%d bytes show as %s', (bytes, text) => {
    expect(megabytesText(bytes)).toBe(text);
  });

  it('makes an unlocked record dated now, with a given name or the path\'s', () => {
    expect(makeFileRecord('/tmp/x/merged_5.pdf', 2097152, { name: 'Merged Document.pdf', now: 5 })).toEqual({
      name: 'Merged Document.pdf', size: '2.00 MB', date: '5', path: '/tmp/x', full_path: '/tmp/x/merged_5.pdf', is_locked: false,
    });
    expect(makeFileRecord('/a/b.pdf', 10, { now: 7 }).name).toBe('b.pdf');
  });
});
