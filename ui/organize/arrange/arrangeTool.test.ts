import { PASSWORD_PROTECTED } from '../../shared/errors';
import { readFileSync, renameSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { degrees, PDFDocument, PDFName, PDFNumber, StandardFonts } from 'pdf-lib';
import { describe, expect, it, vi } from 'vitest';
import { replacesSourceMessage } from '../../shared/outputPaths';
import { objectsOfType, pageGeometry, pageObjects, pageTexts, pdfInfo, qpdfCheck } from '../../testing/testReaders';
import { encryptPdf } from '../../security/encrypt/engine';
import { nodeFileIdentity, nodeFileVersion, STILL } from '../../testing/fileIdentity';
import { changedSinceShownMessage } from '../../shared/sourceVersion';
import { makeLinkedPdf } from '../../testing/linkedPdf';
import { makePdf, run, scratch, writeTemp } from '../../testing/mergeTestSupport';
import { overChannel } from '../../testing/engines';
import { arrangeEngines } from './engine';
import {
  arrangedPdf,
  blankCard,
  cardsForFile,
  deleteCards,
  dropCard,
  INSERT_FAILURE_MESSAGE,
  insertFromFiles,
  NO_PAGES_MESSAGE,
  rotateCards,
  saveArrangement,
  toggleCard,
  withPdfExtension,
  type PageCard,
  type SaveSteps,
} from './arrangeTool';

const counter = () => {
  let n = 0;
  return () => ++n;
};

describe('cards', () => {
  it('makes one card per page, and blank cards, with the id forms given', () => {
    const random = counter();
    expect(cardsForFile('/d/a.pdf', 2, random)).toEqual([
      { id: '/d/a.pdf_1_1', sourceFile: '/d/a.pdf', originalPageNum: 1, rotation: 0 },
      { id: '/d/a.pdf_2_2', sourceFile: '/d/a.pdf', originalPageNum: 2, rotation: 0 },
    ]);
    expect(blankCard(random)).toEqual({ id: 'blank_3', sourceFile: 'blank', originalPageNum: 1, rotation: 0 });
  });

  const [a, b, c, d] = cardsForFile('/x.pdf', 4, counter());
  const ids = (cards: PageCard[]) => cards.map((card) => card.originalPageNum);

  it.each([
    [a.id, c.id, [2, 3, 1, 4]],
    [d.id, b.id, [1, 4, 2, 3]],
    [b.id, b.id, [1, 2, 3, 4]],
    [null, b.id, [1, 2, 3, 4]],
    ['gone', b.id, [1, 2, 3, 4]],
  ])('dropping %s onto %s gives pages %j', (dragged, target, order) => {
    expect(ids(dropCard([a, b, c, d], dragged, target))).toEqual(order);
  });

  it('turns the selected cards a quarter turn, round to 0, and deletes them', () => {
    const selected = toggleCard(toggleCard(new Set(), b.id), d.id);
    let cards = [a, b, c, d];
    for (let turn = 0; turn < 3; turn++) cards = rotateCards(cards, selected);
    expect(cards.map((card) => card.rotation)).toEqual([0, 270, 0, 270]);
    expect(rotateCards(cards, selected).map((card) => card.rotation)).toEqual([0, 0, 0, 0]);
    expect(ids(deleteCards(cards, selected))).toEqual([1, 3]);
    expect([...toggleCard(selected, b.id)]).toEqual([d.id]);
  });

  it.each([
    ['/o/out', '/o/out.pdf'],
    ['/o/out.PDF', '/o/out.PDF'],
    ['/o/out.pdf.bak', '/o/out.pdf.bak.pdf'],
  ])('the chosen path %s is written as %s', (chosen, written) => {
    expect(withPdfExtension(chosen)).toBe(written);
  });
});

/** Three labelled pages: the first stored turned 270, the others inheriting 90 from the page tree. */
async function turnedSource(): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (let i = 1; i <= 3; i++) doc.addPage([300, 400]).drawText(`Turned page ${i}`, { x: 30, y: 200, size: 12, font });
  doc.catalog.Pages().set(PDFName.of('Rotate'), PDFNumber.of(90));
  doc.getPage(0).setRotation(degrees(270));
  return doc.save();
}

describe('arrangedPdf', () => {
  it('writes the cards in order: copies turned on top of their own rotation, blank A4 pages, each source read once', async () => {
    const folder = scratch();
    const plain = await makePdf([[200, 300], [200, 300]], 'Plain page');
    const turned = await turnedSource();
    const files: Record<string, Uint8Array> = { '/p.pdf': plain, '/t.pdf': turned };
    const read = vi.fn(async (path: string) => files[path]);
    const [p1, p2] = cardsForFile('/p.pdf', 2);
    const [t1, t2] = cardsForFile('/t.pdf', 3);
    const blank = { ...blankCard(), rotation: 270 };
    const cards = [{ ...t1, rotation: 90 }, p2, blank, { ...t2, rotation: 180 }, p1, { ...p1, id: 'again', rotation: 90 }, blankCard()];
    const out = join(folder, 'arranged.pdf');
    writeFileSync(out, await arrangedPdf(cards, read));

    expect(read.mock.calls.map(([path]) => path)).toEqual(['/t.pdf', '/p.pdf']);
    qpdfCheck(out);
    expect(pageTexts(out)).toEqual(['Turned page 1', 'Plain page 2', '', 'Turned page 2', 'Plain page 1', 'Plain page 1', '']);
    expect(pageGeometry(out)).toEqual([
      { size: '300 x 400', rotation: 0 },
      { size: '200 x 300', rotation: 0 },
      { size: '595.28 x 841.89', rotation: 270 },
      { size: '300 x 400', rotation: 270 },
      { size: '200 x 300', rotation: 0 },
      { size: '200 x 300', rotation: 90 },
      { size: '595.28 x 841.89', rotation: 0 },
    ]);
    expect(pdfInfo(out)).toMatchObject({ Creator: 'Brannock', Producer: 'Brannock', Pages: '7' });
  });
});

describe('arrangedPdf with pages that share and link', () => {
  it('writes what the pages share once, within 1.1 times the size qpdf writes for the same pages', async () => {
    const folder = scratch();
    const path = writeTemp(folder, 'linked.pdf', await makeLinkedPdf(12, { sharedDrawing: 40_000 }));
    const cards = cardsForFile(path, 12).reverse();
    const out = writeTemp(folder, 'arranged.pdf', await arrangedPdf(cards, async (p) => new Uint8Array(readFileSync(p))));
    const theirs = join(folder, 'qpdf.pdf');
    run('qpdf', ['--empty', '--pages', path, '12-1', '--', theirs]);
    qpdfCheck(out);
    expect(objectsOfType(out, 'XObject')).toBe(1);
    expect(statSync(out).size).toBeLessThanOrEqual(1.1 * statSync(theirs).size);
    expect(pageTexts(out)).toEqual(pageTexts(theirs));
  });

  it('carries no page but those on the cards', async () => {
    const folder = scratch();
    const path = writeTemp(folder, 'linked.pdf', await makeLinkedPdf(6));
    const [, second, , fourth] = cardsForFile(path, 6);
    const out = writeTemp(folder, 'arranged.pdf', await arrangedPdf([fourth, blankCard(), second, { ...fourth, id: 'again' }], async (p) => new Uint8Array(readFileSync(p))));
    expect(pageObjects(out)).toEqual({ inTree: 4, inFile: 4 });
    expect(pageTexts(out)).toEqual(['Page 4', '', 'Page 2', 'Page 4']);
  });
});

describe('saveArrangement', () => {
  function steps(answer: unknown, read: SaveSteps['read']) {
    const seen: string[] = [];
    const made: SaveSteps = {
      alert: (message) => void seen.push(`alert ${message}`),
      askSavePath: async () => (seen.push('save dialog'), answer),
      read,
      write: async (path, bytes) => {
        seen.push(`write ${path}`);
        writeFileSync(path, bytes);
      },
      setBusy: (busy) => void seen.push(busy ? 'busy' : 'idle'),
      identify: nodeFileIdentity,
      shown: () => STILL,
      version: async () => STILL,
      engine: overChannel(arrangeEngines),
    };
    return { steps: made, seen };
  }

  it('saves under the chosen name with ".pdf" added and says where', async () => {
    const folder = scratch();
    const source = await makePdf([[200, 300]], 'Only page');
    const { steps: s, seen } = steps(join(folder, 'out'), async () => source);
    await saveArrangement(cardsForFile('/s.pdf', 1), s);
    const out = join(folder, 'out.pdf');
    expect(seen).toEqual(['busy', 'save dialog', `write ${out}`, `alert Successfully saved to ${out}`, 'idle']);
    expect(pageTexts(out)).toEqual(['Only page 1']);
  });

  it.each([
    ['no cards', [] as PageCard[], '/o/x.pdf', [`alert ${NO_PAGES_MESSAGE}`]],
    ['a cancelled dialog', [blankCard()], null, ['busy', 'save dialog', 'idle']],
  ])('writes nothing with %s', async (_, cards, answer, expected) => {
    const { steps: s, seen } = steps(answer, async () => new Uint8Array());
    await saveArrangement(cards, s);
    expect(seen).toEqual(expected);
  });

  it.each<[string, (source: string) => string]>([
    ['the source itself', (source) => source],
    ['the source without its extension, which the save adds', (source) => source.slice(0, -'.pdf'.length)],
    ['a link to the source', (source) => (symlinkSync(source, `${source}.link.pdf`), `${source}.link.pdf`)],
  ])('refuses %s as the output, reading and writing nothing', async (_label, chosen) => {
    const folder = scratch();
    const bytes = await makePdf([[200, 300]], 'Only page');
    const source = writeTemp(folder, 's.pdf', bytes);
    const answer = chosen(source);
    const read = vi.fn(async () => bytes);
    const { steps: s, seen } = steps(answer, read);
    await saveArrangement([blankCard(), ...cardsForFile(source, 1)], s);
    expect(seen).toEqual(['busy', 'save dialog', `alert ${replacesSourceMessage(withPdfExtension(answer))}`, 'idle']);
    expect(read).not.toHaveBeenCalled();
    expect(new Uint8Array(readFileSync(source))).toEqual(bytes);
  });

  it('fails without writing when a source cannot be loaded', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const encrypted = await encryptPdf(await makePdf([[200, 300]]), 'secret');
    const { steps: s, seen } = steps('/o/x.pdf', async () => encrypted);
    await saveArrangement([blankCard(), ...cardsForFile('/s.pdf', 1)], s);
    expect(seen).toEqual(['busy', 'save dialog', `alert ${PASSWORD_PROTECTED}`, 'idle']);
  });

  it.each<[string, (path: string, other: Uint8Array) => void]>([
    ['replaced by another file', (path, other) => (writeFileSync(`${path}.new`, other), renameSync(`${path}.new`, path))],
    ['saved in place', (path, other) => writeFileSync(path, other)],
  ])('refuses a source %s since its pages were shown, writing nothing', async (_label, change) => {
    const folder = scratch();
    const source = writeTemp(folder, 's.pdf', await makePdf([[200, 300]], 'Shown page'));
    const shown = await nodeFileVersion(source);
    change(source, await makePdf([[200, 300], [200, 300], [200, 300]], 'Other page'));
    const out = join(folder, 'out.pdf');
    const { steps: s, seen } = steps(out, async (path) => new Uint8Array(readFileSync(path)));
    s.shown = (path) => (path === source ? shown : undefined);
    s.version = nodeFileVersion;
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await saveArrangement([blankCard(), ...cardsForFile(source, 1)], s);
    expect(seen).toEqual(['busy', 'save dialog', `alert ${changedSinceShownMessage(source)}`, 'idle']);
    expect(() => statSync(out)).toThrow();
  });
});

describe('insertFromFiles', () => {
  const counts: Record<string, number> = { '/a.pdf': 2, '/b.pdf': 1 };
  const pageCount = async (path: string) => {
    if (!(path in counts)) throw new Error(`Invalid PDF structure: ${path}`);
    return counts[path];
  };

  it.each([
    ['one path', '/b.pdf', ['/b.pdf_1']],
    ['a list, in its order', ['/b.pdf', '/a.pdf', '/b.pdf'], ['/b.pdf_1', '/a.pdf_1', '/a.pdf_2', '/b.pdf_1']],
    ['nothing', null, []],
    ['a list with a file that fails', ['/a.pdf', '/bad.pdf'], []],
  ])('makes cards for %s', async (_, answer, made) => {
    const seen: string[] = [];
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const cards = await insertFromFiles(
      { alert: (m) => void seen.push(m), pickFiles: async () => answer, pageCount, setBusy: () => {} },
      () => 0,
    );
    expect(cards.map((card) => card.id.replace(/_0$/, ''))).toEqual(made);
    expect(seen).toEqual(_.includes('fails') ? [INSERT_FAILURE_MESSAGE] : []);
  });
});

it('keeps the source file as it was', async () => {
  const folder = scratch();
  const path = join(folder, 's.pdf');
  const bytes = await makePdf([[200, 300]]);
  writeFileSync(path, bytes);
  await arrangedPdf(cardsForFile(path, 1), async (p) => new Uint8Array(readFileSync(p)));
  expect(new Uint8Array(readFileSync(path))).toEqual(bytes);
});
