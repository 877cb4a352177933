// Pages copied with the objects below them carried over as the source wrote
// them: every reference renumbered wherever it stands, nothing that only
// reads like a reference touched, and whatever is damaged or must change
// copied from the library's objects instead.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { run, scratch, writeTemp } from '../testing/mergeTestSupport';
import { pageObjects, qpdfCheck } from '../testing/testReaders';
import { copyPagesToNewPdf, loadSourcePdf } from './pageCopy';

const CONTENT = 'BT /F1 12 Tf 10 10 Td (see 11 0 R) Tj ET 1 0 0 RG 0 0 m 5 5 l S q 1 0 0 1 0 0 cm /X1 Do Q\n';
const FORM = '0 0 1 rg 0 0 10 10 re f 3 0 R 12 0 R\n';

/**
 * A two-page file written by hand with a classic cross-reference table.
 * Objects 11 and 12 are named only inside strings and stream data; page 2 is
 * reached from page 1's resources. `damage` writes object 9 without its
 * "endobj" and the form's /Length too long.
 */
function handWritten({ damage = false } = {}): Uint8Array {
  const objects: Record<number, string> = {
    1: '<</Type/Catalog/Pages 2 0 R>>',
    2: '<</Type/Pages/Kids[3 0 R 20 0 R]/Count 2>>',
    3: '<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Resources 4 0 R/Contents 6 0 R>>',
    4: '<< /Font << /F1 5 0 R >> /XObject <</X1 7 0 R>> /Properties << /P1 [ 8 0 R << /Inner 9 0 R /Deeper [ [ 10 0 R ] ] >> ] /P2 14 0 R >> >>',
    5: '<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Note (see 11 0 R \\) and \\(12 0 R\\)) /Hex <3131203020522031322030205220>>>',
    6: `<</Length ${CONTENT.length}>>\nstream\n${CONTENT}endstream`,
    7: `<</Type/XObject/Subtype/Form/BBox[0 0 10 10]/Resources<</Font<</F1 5 0 R>>>>/Length 13 0 R>>\nstream\n${FORM}endstream`,
    8: '<</Marker 8 /Scale 0.500000>>',
    9: '<</Marker 9/Back 4 0 R>>',
    10: '[/Marker 10 (ten)]',
    11: '<</Marker 11>>',
    12: '<</Marker 12>>',
    13: `${damage ? FORM.length + 40 : FORM.length}`,
    14: '[/Marker 14 20 0 R]',
    20: '<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Contents 21 0 R>>',
    21: '<</Length 0>>\nstream\n\nendstream',
  };
  return classicFile(objects, damage ? 9 : undefined);
}

/** A file of `objects` (object 1 the catalog) with a classic cross-reference table; object `unended` lacks its "endobj". */
function classicFile(objects: Record<number, string>, unended?: number): Uint8Array {
  let text = '%PDF-1.5\n';
  const offsets = new Map<number, number>();
  for (const [number, body] of Object.entries(objects)) {
    offsets.set(Number(number), text.length);
    text += Number(number) === unended ? `${number} 0 obj\n${body}\n` : `${number} 0 obj\n${body}\nendobj\n`;
  }
  const size = Math.max(...offsets.keys()) + 1;
  const xref = text.length;
  text += `xref\n0 ${size}\n`;
  for (let n = 0; n < size; n++) text += offsets.has(n) ? `${String(offsets.get(n)).padStart(10, '0')} 00000 n \n` : '0000000000 65535 f \n';
  text += `trailer\n<</Size ${size}/Root 1 0 R>>\nstartxref\n${xref}\n%%EOF\n`;
  return new Uint8Array(Buffer.from(text, 'latin1'));
}

const folder = scratch();
let counter = 0;
const saved = (bytes: Uint8Array) => writeTemp(folder, `written-${++counter}.pdf`, bytes);
const throughQpdf = (bytes: Uint8Array, args: string[]) => {
  const to = join(folder, `qpdf-${++counter}.pdf`);
  run('qpdf', [...args, saved(bytes), to]);
  return new Uint8Array(readFileSync(to));
};

type JsonValue = string | number | boolean | null | JsonValue[] | { [key: string]: JsonValue };
interface JsonObject {
  value?: JsonValue;
  stream?: { dict: Record<string, JsonValue>; data: string };
}

/** The file's objects as qpdf reads them, streams with their data decoded. */
function objectsOf(path: string) {
  const json = JSON.parse(run('qpdf', ['--json=2', '--json-key=qpdf', '--json-stream-data=inline', '--decode-level=generalized', path])) as {
    qpdf: [unknown, Record<string, JsonObject>];
  };
  const objects = json.qpdf[1];
  const at = (ref: JsonValue) => objects[`obj:${String(ref)}`];
  const value = (ref: JsonValue) => at(ref).value ?? at(ref).stream!.dict;
  const data = (ref: JsonValue) => Buffer.from(at(ref).stream!.data, 'base64').toString('latin1');
  const markers = Object.values(objects).flatMap((object) => {
    const found = object.value ?? object.stream?.dict;
    if (Array.isArray(found) && found[0] === '/Marker') return [found[1]];
    if (found && typeof found === 'object' && !Array.isArray(found) && '/Marker' in found) return [found['/Marker']];
    return [];
  });
  return { objects, value, data, markers };
}

const dict = (value: JsonValue) => value as Record<string, JsonValue>;
const list = (value: JsonValue) => value as JsonValue[];

/** The copy of page 1, found sound by qpdf (stream lengths included): every object it reaches read back through qpdf. */
function pageOneCopy(path: string) {
  qpdfCheck(path);
  const { value, data, markers } = objectsOf(path);
  const trailerRoot = JSON.parse(run('qpdf', ['--json=2', '--json-key=pages', path])) as { pages: Array<{ object: string }> };
  const page = dict(value(trailerRoot.pages[0].object));
  const resources = dict(value(page['/Resources']));
  const font = dict(value(dict(resources['/Font'])['/F1']));
  const properties = dict(resources['/Properties']);
  const p1 = list(properties['/P1']);
  const form = value(dict(resources['/XObject'])['/X1']);
  return {
    content: data(page['/Contents']),
    font,
    form: { data: data(dict(resources['/XObject'])['/X1']), font: dict(value(dict(dict(dict(form)['/Resources'])['/Font'])['/F1'])) },
    eight: dict(value(p1[0])),
    nine: dict(value(dict(p1[1])['/Inner'])),
    ten: list(value(list(list(dict(p1[1])['/Deeper'])[0])[0])),
    fourteen: list(value(properties['/P2'])),
    markers: markers.sort((a, b) => Number(a) - Number(b)),
    pages: pageObjects(path),
  };
}

describe('objects carried over as the source wrote them', () => {
  it.each<[string, () => Uint8Array]>([
    ['a classic cross-reference table', () => handWritten()],
    ['objects packed in object streams', () => throughQpdf(handWritten(), ['--object-streams=generate'])],
    ['a table of loose objects as qpdf writes them', () => throughQpdf(handWritten(), ['--object-streams=disable'])],
  ])('%s: references renumbered in dictionaries, arrays and nested ones, nothing else touched', async (_label, make) => {
    const source = await loadSourcePdf(make());
    // The second copy of one loaded source takes what the first found in its objects' texts.
    for (let round = 0; round < 2; round++) expectPageOne(pageOneCopy(saved(await copyPagesToNewPdf(source, [0]))));
  });

  const expectPageOne = (copy: ReturnType<typeof pageOneCopy>) => {
    expect(copy.pages).toEqual({ inTree: 1, inFile: 1 });
    // Named only in a string, a hex string and stream data: never copied.
    expect(copy.markers).toEqual([8, 9, 10, 14]);
    expect(copy.content).toBe(CONTENT);
    expect(copy.form.data).toBe(FORM);
    expect(copy.font['/Note']).toBe('u:see 11 0 R ) and (12 0 R)');
    expect(copy.font['/Hex']).toBe('u:11 0 R 12 0 R ');
    // The form's font and the page's are one object.
    expect(copy.form.font).toEqual(copy.font);
    expect(copy.eight).toEqual({ '/Marker': 8, '/Scale': 0.5 });
    expect(copy.nine['/Marker']).toBe(9);
    expect(copy.ten).toEqual(['/Marker', 10, 'u:ten']);
    // A reference to a page that is not copied leaves the array.
    expect(copy.fourteen).toEqual(['/Marker', 14]);
  };

  it('keeps the text of an object it carries over byte for byte', async () => {
    const path = saved(await copyPagesToNewPdf(await loadSourcePdf(handWritten()), [0]));
    const loose = join(folder, `loose-${++counter}.pdf`);
    run('qpdf', ['--object-streams=disable', '--qdf', path, loose]);
    // The library would write the number as 0.5: as written, it keeps its six places.
    expect(readFileSync(loose, 'latin1')).toContain('/Scale 0.500000');
  });

  it('copies a damaged object and a stream whose length is wrong as the library reads them', async () => {
    const source = handWritten({ damage: true });
    const copy = pageOneCopy(saved(await copyPagesToNewPdf(await loadSourcePdf(source), [0])));
    expect(copy.nine['/Marker']).toBe(9);
    expect(copy.form.data.trimEnd()).toBe(FORM.trimEnd());
    expect(copy.markers).toEqual([8, 9, 10, 14]);
  });
});

/**
 * Three pages with links written by hand: page 1 links to page 2 by a name
 * (through /Dests), by a string (through the /Names tree), by an explicit
 * destination, and through a jump kept in an object of its own; to page 3
 * by a string whose destination stands in a dictionary of its own and by one
 * whose destination is an array of its own; and to a web address. The borders are written with six
 * places, as the library would never write them.
 */
function linkedByHand(): Uint8Array {
  const page = (annots = '') => `<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Contents 9 0 R${annots}>>`;
  const link = (y: number, rest: string) => `<</Type/Annot/Subtype/Link/Border[0 0 0.500000]/Rect[0 ${y} 10 ${y + 10}]${rest}>>`;
  const objects: Record<number, string> = {
    1: '<</Type/Catalog/Pages 2 0 R/Dests 20 0 R/Names<</Dests 21 0 R>>>>',
    2: '<</Type/Pages/Kids[3 0 R 4 0 R 5 0 R]/Count 3>>',
    3: page('/Annots[10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R 17 0 R]'),
    4: page(),
    5: page(),
    9: '<</Length 0>>\nstream\n\nendstream',
    10: link(0, '/A<</S/GoTo/D/second>>'),
    11: link(20, '/A << /S /GoTo /D (two) >>'),
    12: link(40, '/Dest[4 0 R/Fit]'),
    13: link(60, '/A 16 0 R'),
    14: link(80, '/A<</S/GoTo/D(three)>>'),
    15: link(100, '/A<</S/URI/URI(https://example.org/a\\)b)>>'),
    16: '<</S/GoTo/D[4 0 R/XYZ 0 200 null]>>',
    17: link(120, '/A<</S/GoTo/D(four)>>'),
    20: '<</second[4 0 R/XYZ 0 100 null]>>',
    21: '<</Names[(four) 23 0 R (three) 22 0 R (two) [4 0 R/FitH 50]]>>',
    22: '<</D[5 0 R/Fit]>>',
    23: '[5 0 R /XYZ 0 50.000 null]',
  };
  return classicFile(objects);
}

/** Page 1's links in the copy at `path`: each one's bottom edge, where it leads (a page number or an address), and its border. */
function linksOfPageOne(path: string) {
  qpdfCheck(path);
  const { value } = objectsOf(path);
  const pages = (JSON.parse(run('qpdf', ['--json=2', '--json-key=pages', path])) as { pages: Array<{ object: string }> }).pages.map((p) => p.object);
  const resolved = (item: JsonValue) => (typeof item === 'string' && item.endsWith(' R') ? value(item) : item);
  return list(resolved(dict(value(pages[0]))['/Annots'])).map((ref) => {
    const annot = dict(resolved(ref));
    const action = annot['/A'] === undefined ? undefined : dict(resolved(annot['/A']));
    const dest = annot['/Dest'] ?? action?.['/D'];
    const target = action?.['/URI'] ?? (Array.isArray(dest) ? pages.indexOf(String(dest[0])) + 1 : `not explicit: ${JSON.stringify(dest)}`);
    return [list(annot['/Rect'])[1], target, list(annot['/Border'])[2]];
  });
}

describe('links carried over as the source wrote them', () => {
  it.each<[string, () => Uint8Array]>([
    ['a classic cross-reference table', () => linkedByHand()],
    ['objects packed in object streams', () => throughQpdf(linkedByHand(), ['--object-streams=generate'])],
  ])('%s: named destinations made explicit, links to pages left out dropped, the rest as written', async (_label, make) => {
    const source = await loadSourcePdf(make());
    const both = linksOfPageOne(saved(await copyPagesToNewPdf(source, [0, 1])));
    expect(both).toEqual([
      [0, 2, 0.5],
      [20, 2, 0.5],
      [40, 2, 0.5],
      [60, 2, 0.5],
      [100, 'u:https://example.org/a)b', 0.5],
    ]);
    const alone = linksOfPageOne(saved(await copyPagesToNewPdf(source, [0, 2])));
    expect(alone).toEqual([
      [80, 2, 0.5],
      [100, 'u:https://example.org/a)b', 0.5],
      [120, 2, 0.5],
    ]);
  });

  it('keeps a link\'s text byte for byte', async () => {
    const path = saved(await copyPagesToNewPdf(await loadSourcePdf(linkedByHand()), [0, 1]));
    const loose = join(folder, `loose-${++counter}.pdf`);
    run('qpdf', ['--object-streams=disable', '--qdf', path, loose]);
    // The library would write the border's width as 0.5: as written, it keeps its six places. Of the five links
    // kept, the one whose jump stands in an object of its own is read as objects.
    const text = readFileSync(loose, 'latin1');
    expect(text.match(/^ +0\.500000$/gm)).toHaveLength(4);
    expect(text.match(/^ +0\.5$/gm)).toHaveLength(1);
  });
});
