import { PDFDocument, PDFName } from 'pdf-lib';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { blackBounds, GRID_BOX, greyPage, LINES, pathsUnder, writeGridPdf, writeLinesPdf } from '../../../tests/fixtures/redact/make.mjs';
import { nodeSurfaces, openInNode } from '../../testing/pdfjsNode';
import { pageTexts } from '../../testing/testReaders';
import { A4, qpdfCheck, run, scratch, writeTemp } from '../../testing/watermarkTestSupport';
import { inkHeights } from './contentRedaction';
import { parseContent, writeContent } from './contentStream';
import type { PageRect, Point } from './geometry';
import { fillOutside, flattenCurve, segmentMeets, shapeMeets, strokeOutside } from './pathCutting';
import { redactPath } from './pathRedaction';
import { pictureFit, redactPdf, type RedactBox, type RedactEnvironment } from './redactEngine';

const pictures: RedactEnvironment = { open: openInNode, surfaces: nodeSurfaces };
const BOX: PageRect = { left: 10, bottom: 10, right: 20, top: 20 };
const IDENTITY: [number, number, number, number, number, number] = [1, 0, 0, 1, 0, 0];

/** A box in frame units over a rectangle of an A4 page's own space. */
const overA4 = ({ left, bottom, right, top }: PageRect): RedactBox => {
  const fit = pictureFit(A4[0], A4[1]);
  return { id: 'b', pageIndex: 0, x: fit.left + left * fit.scale, y: fit.top + (A4[1] - top) * fit.scale, width: (right - left) * fit.scale, height: (top - bottom) * fit.scale, config: { fillColor: '#000000', overlayText: '' } };
};

const area = (polygon: Point[]) => polygon.reduce((sum, a, i) => { const b = polygon[(i + 1) % polygon.length]; return sum + (a[0] * b[1] - b[0] * a[1]) / 2; }, 0);

describe('shapes against a box', () => {
  it.each([
    ['passing through, both ends outside', [0, 15], [30, 15], true],
    ['cutting a corner', [5, 18], [14, 9], true],
    ['inside', [12, 12], [18, 18], true],
    ['along an edge', [0, 10], [30, 10], false],
    ['beside it', [0, 25], [30, 25], false],
    ['ending at its edge', [0, 15], [10, 15], false],
    ['a point inside it (a stroke draws a dot there)', [15, 15], [15, 15], true],
    ['a point outside it', [25, 15], [25, 15], false],
  ] as Array<[string, Point, Point, boolean]>)('a segment %s meets it: %s', (_, p, q, meets) => {
    expect(segmentMeets(p, q, BOX)).toBe(meets);
  });

  it.each([
    ['a filled square around it', [[0, 0], [30, 0], [30, 30], [0, 30]], true, true],
    ['the same square stroked open round it', [[0, 0], [30, 0], [30, 30], [0, 30]], false, false],
    ['a filled triangle beside it', [[0, 0], [8, 0], [8, 30]], true, false],
    ['an open line bent round it', [[5, 5], [25, 5], [25, 25]], false, false],
    ['the same line closed: its closing chord crosses it', [[5, 5], [25, 5], [25, 25]], false, true],
  ] as Array<[string, Point[], boolean, boolean]>)('%s', (name, points, filled, meets) => {
    expect(shapeMeets(points, filled, name.includes('closed'), BOX)).toBe(meets);
  });

  it('a curve is followed within a twentieth of a point, its ends exact', () => {
    const points = flattenCurve([0, 0], [0, 100], [100, 100], [100, 0]);
    expect(points.at(-1)).toEqual([100, 0]);
    // The true top of this curve is at 75; a chord's midpoint lies no further than the tolerance from the curve.
    expect(Math.max(...points.map((p) => p[1]))).toBeCloseTo(75, 1);
    expect(points.length).toBeGreaterThan(20);
  });

  it.each([
    ['a square around the box', [[0, 0], [30, 0], [30, 30], [0, 30]], 900 - 100],
    ['a square reaching into it', [[15, 0], [40, 0], [40, 30], [15, 30]], 750 - 50],
    ['a square wholly inside', [[12, 12], [18, 12], [18, 18], [12, 18]], 0],
    ['a square clear of it', [[30, 30], [40, 30], [40, 40], [30, 40]], 100],
  ] as Array<[string, Point[], number]>)('filling %s keeps the area outside the box: %d', (_, polygon, kept) => {
    const pieces = fillOutside(polygon, BOX);
    expect(pieces.reduce((sum, piece) => sum + Math.abs(area(piece)), 0)).toBeCloseTo(kept, 6);
    // No piece reaches into the box.
    for (const piece of pieces) expect(shapeMeets(piece, true, true, BOX)).toBe(false);
  });

  it('stroking keeps the line up to the box edge on each side, corners joined', () => {
    expect(strokeOutside([[0, 15], [30, 15], [30, 40]], false, [BOX])).toEqual([[[0, 15], [10, 15]], [[20, 15], [30, 15], [30, 40]]]);
    expect(strokeOutside([[0, 0], [5, 0]], false, [BOX])).toEqual([[[0, 0], [5, 0]]]);
  });
});

describe('a path painted over a box', () => {
  const cut = (content: string, paint: string, ctm = IDENTITY) => {
    const result = redactPath(parseContent(new TextEncoder().encode(content)), paint, ctm, [BOX]);
    return result && (result.length === 0 ? [] : new TextDecoder().decode(writeContent(result)).trim().split('\n'));
  };

  it.each([
    ['a line clear of it', '0 25 m 30 25 l', 'S', null],
    ['a line under it', '12 12 m 18 18 l', 'S', []],
    ['a line through it', '0 15 m 30 15 l', 'S', ['0 15 m', '10 15 l', '20 15 m', '30 15 l', 'S']],
    ['a curve clear of it', '0 25 m 10 35 20 35 30 25 c', 'S', null],
    ['a rectangle around it, filled', '0 0 30 30 re', 'f', 4],
    ['a rectangle around it, filled and stroked', '0 0 30 30 re', 'B', 4 + 1],
    ['a rectangle under it, filled', '11 11 5 5 re', 'f', []],
  ] as Array<[string, string, string, null | string[] | number]>)('%s', (_, content, paint, expected) => {
    const out = cut(content, paint);
    if (typeof expected === 'number') expect(out!.filter((line) => line.endsWith(' m')).length).toBe(expected);
    else expect(out).toEqual(expected);
  });

  it('drawn through a matrix, the cut is made on the page and written back in the drawing space', () => {
    // Scaled by 2: the line at y 7.5 is at page y 15, and the box edges at drawing x 5 and 10.
    expect(cut('0 7.5 m 15 7.5 l', 'S', [2, 0, 0, 2, 0, 0])).toEqual(['0 7.5 m', '5 7.5 l', '10 7.5 m', '15 7.5 l', 'S']);
  });

  it('a closing stroke still closes the subpath it closes when that one is kept', () => {
    expect(cut('0 15 m 30 15 l 0 40 m 5 40 l 5 45 l', 's')).toEqual(['0 15 m', '10 15 l', '20 15 m', '30 15 l', '0 40 m', '5 40 l', '5 45 l', 's']);
  });
});

describe('glyph heights', () => {
  it.each([
    ['Latin Modern', 1127, -290, [795.34, -204.66]],
    ['Helvetica', 718, -207, [718, -207]],
    ['a font without descent', 400, 0, [500, 0]],
  ])('%s: %d / %d are held to one em', (_, ascent, descent, [top, bottom]) => {
    const [a, d] = inkHeights(ascent, descent);
    expect([a, d]).toEqual([expect.closeTo(top, 1), expect.closeTo(bottom, 1)]);
  });
});

describe('redactPdf on shapes and lines that cross a box', () => {
  it('takes out of a figure all that lay under the box, whose every point lies outside it; the rest of the figure is drawn as before', async () => {
    const folder = scratch();
    const before = await writeGridPdf(join(folder, 'grid.pdf'));
    expect(pathsUnder(before, GRID_BOX, { covered: false }).length).toBe(5);
    const path = writeTemp(await redactPdf(new Uint8Array(readFileSync(before)), [overA4(GRID_BOX)], pictures));
    qpdfCheck(path);
    expect(JSON.parse(run('qpdf', ['--json=2', '--json-key=pages', path])).pages[0].images).toEqual([]);
    expect(pathsUnder(path, GRID_BOX)).toEqual([]);
    // Drawn: black in the box, the same as before clear of it (curves it cut are drawn by fine chords: their edges may shade a little differently).
    const [old, now] = [greyPage(before, folder, 72, 'old'), greyPage(path, folder, 72, 'new')];
    const box = { left: GRID_BOX.left, top: A4[1] - GRID_BOX.top, right: GRID_BOX.right, bottom: A4[1] - GRID_BOX.bottom };
    const covered = blackBounds(now, 72);
    expect(Object.values(covered).map(Math.round)).toEqual(Object.values(box).map(Math.round));
    const changed: Point[] = [];
    for (let y = 0; y < old.height; y++) {
      for (let x = 0; x < old.width; x++) {
        const near = x > box.left - 2 && x < box.right + 2 && y > box.top - 2 && y < box.bottom + 2;
        if (!near && Math.abs(old.at(x, y) - now.at(x, y)) > 40) changed.push([x, y]);
      }
    }
    expect(changed.slice(0, 5)).toEqual([]);
  });

  it('a box over one of two lines 1.2 em apart, in a font with a tall ascent and deep descent, takes that line only', async () => {
    const folder = scratch();
    const source = join(folder, 'lines.pdf');
    const rect = await writeLinesPdf(source);
    const path = writeTemp(await redactPdf(new Uint8Array(readFileSync(source)), [overA4(rect)], pictures));
    const text = pageTexts(path)[0];
    expect(text).not.toMatch(/Bytecode|register/);
    expect(text).toContain(LINES[1]);
  });

  it('a shading whose clip is clear of the box stays; the page is not made a picture', async () => {
    const doc = await PDFDocument.create();
    const { context } = doc;
    const page = doc.addPage(A4);
    const shading = context.obj({ ShadingType: 2, ColorSpace: 'DeviceGray', Coords: [0, 0, 200, 0], Function: { FunctionType: 2, Domain: [0, 1], C0: [0], C1: [1], N: 1 } });
    page.node.set(PDFName.of('Resources'), context.obj({ Shading: { Sh0: shading } }));
    page.node.set(PDFName.of('Contents'), context.register(context.flateStream('q 0 0 200 200 re W n /Sh0 sh Q q 300 300 50 50 re W n /Sh0 sh Q')));
    const path = writeTemp(await redactPdf(await doc.save(), [overA4({ left: 290, bottom: 290, right: 400, top: 400 })], pictures));
    expect(JSON.parse(run('qpdf', ['--json=2', '--json-key=pages', path])).pages[0].images).toEqual([]);
    expect(run('qpdf', ['--qdf', '--object-streams=disable', path, '-']).match(/\/Sh0 sh/g)).toHaveLength(1);
  });
});
