import { describe, expect, it } from 'vitest';
import { normalPath, outputClash, replacesSourceMessage, sameOutputMessage, type FileIdentity } from './outputPaths';

describe('normalPath', () => {
  it.each([
    ['/a//b/./c/../d.pdf', '/a/b/d.pdf'],
    ['/a/b/', '/a/b'],
    ['/../a.pdf', '/a.pdf'],
    ['a/../../b.pdf', '../b.pdf'],
    ['/a/b\\c.pdf', '/a/b\\c.pdf'],
  ])('%s reads as %s', (path, normal) => {
    expect(normalPath(path)).toBe(normal);
  });
});

describe('outputClash', () => {
  // Files the host knows, by path: two paths with one identity are one file.
  const known: Record<string, string> = { '/docs/a.pdf': 'f1', '/link/a.pdf': 'f1', '/docs/b.pdf': 'f2', '/link/b.pdf': 'f2' };
  const identity: FileIdentity = async (path) => known[path] ?? null;

  it.each<[string, string[], string[], string | null]>([
    ['outputs of their own', ['/out/a_1.pdf', '/out/a_2.pdf'], ['/docs/a.pdf'], null],
    ['an output on the source', ['/out/x.pdf', '/docs/a.pdf'], ['/docs/a.pdf'], replacesSourceMessage('/docs/a.pdf')],
    ['an output on the source by another spelling', ['/docs/./a.pdf'], ['/docs/a.pdf'], replacesSourceMessage('/docs/./a.pdf')],
    ['an output on the source through a link', ['/link/a.pdf'], ['/docs/a.pdf'], replacesSourceMessage('/link/a.pdf')],
    ['an output on the second of two sources', ['/link/b.pdf'], ['/docs/a.pdf', '/docs/b.pdf'], replacesSourceMessage('/link/b.pdf')],
    ['two outputs on one name', ['/out/p.pdf', '/out/q.pdf', '/out//p.pdf'], ['/docs/a.pdf'], sameOutputMessage('/out//p.pdf')],
    ['two existing outputs that are one file', ['/docs/b.pdf', '/link/b.pdf'], ['/docs/a.pdf'], sameOutputMessage('/link/b.pdf')],
  ])('%s', async (_label, outputs, sources, refusal) => {
    expect(await outputClash(outputs, sources, identity)).toBe(refusal);
  });

  it('asks the host a share at a time, so a host that turns away a long queue still finds the clash', async () => {
    // As the host does: beyond its queue, a call fails, which reads as "no file".
    let waiting = 0;
    const queued: FileIdentity = async (path) => {
      if (waiting >= 100) return null;
      waiting++;
      await new Promise((r) => setTimeout(r, 1));
      waiting--;
      return known[path] ?? null;
    };
    const outputs = [...Array.from({ length: 5000 }, (_, i) => `/out/page_${i + 1}.pdf`), '/link/a.pdf'];
    expect(await outputClash(outputs, ['/docs/a.pdf'], queued)).toBe(replacesSourceMessage('/link/a.pdf'));
  });
});
