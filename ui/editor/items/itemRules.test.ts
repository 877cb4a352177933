import { describe, expect, it } from 'vitest';
import type { UserText } from '../model/editStore';
import {
  applyTextStyle,
  deleteStep,
  finishedText,
  fitImage,
  newImage,
  newPageNumber,
  pageNumberPlacement,
  pageNumberText,
  patchItems,
  textOverOriginal,
  toRoman,
} from './itemRules';
import type { TextStylePatch } from './editorEvents';

const letter = { width: 612, height: 792 };
const text = (fields: Partial<UserText> = {}): UserText => ({
  id: 1, text: 'Hello', x: 40, y: 50, width: 150, height: 30, isEditing: false, ...fields,
});

describe('Roman numerals', () => {
  it.each([
    [1, 'i'], [4, 'iv'], [9, 'ix'], [14, 'xiv'], [40, 'xl'], [90, 'xc'],
    [400, 'cd'], [944, 'cmxliv'], [1994, 'mcmxciv'], [3999, 'mmmcmxcix'],
  ])('%i is %s', (n, roman) => {
    expect(toRoman(n)).toBe(roman);
  });
});

describe('page number text', () => {
  it.each([
    ['Page 1 of 10', 3, 12, 'Page 3 of 12'],
    ['i, ii, iii...', 14, 20, 'xiv'],
    ['1, 2, 3...', 7, 20, '7'],
    ['something else', 7, 20, '7'],
  ])('%s on page %i of %i', (format, n, count, expected) => {
    expect(pageNumberText(format, n, count)).toBe(expected);
  });
});

describe('page number placement on a 612 x 792 page box', () => {
  it.each([
    ['Top Left', 30, 30, 'left'],
    ['Top Center', 231, 30, 'center'],
    ['Top Right', 432, 30, 'right'],
    ['Bottom Left', 30, 732, 'left'],
    ['Bottom Center', 231, 732, 'center'],
    ['Bottom Right', 432, 732, 'right'],
    ['Middle Right', 231, 732, 'right'],
    ['Centre', 231, 732, 'left'],
  ])('%s', (position, x, y, textAlign) => {
    expect(pageNumberPlacement(position, letter)).toEqual({ x, y, textAlign });
  });

  it('makes an ordinary text box whose id is the time plus the page number', () => {
    const number = newPageNumber(1000, 3, 12, { position: 'Top Right', format: 'Page 1 of 10' }, letter);
    expect(number).toMatchObject({
      id: 1003, text: 'Page 3 of 12', x: 432, y: 30, width: 150, height: 30, textAlign: 'right',
      isEditing: false, fontSize: 12, backgroundColor: 'transparent',
    });
  });
});

describe('image fitting to 300 x 300', () => {
  it.each([
    [600, 200, 300, 100],
    [200, 600, 100, 300],
    [100, 80, 100, 80],
    [300, 300, 300, 300],
    [301, 301, 300, 300],
    [400, 300, 300, 225],
  ])('%i x %i becomes %i x %i', (w, h, width, height) => {
    expect(fitImage(w, h)).toEqual({ width, height });
  });

  it('centres the image on the page box, or at 200, 300 before its size is read', () => {
    expect(newImage(5, 'data:', { width: 600, height: 200 }, letter)).toMatchObject({ x: 156, y: 346, width: 300, height: 100, opacity: 1 });
    expect(newImage(5, 'data:', { width: 10, height: 10 }, { width: 0, height: 0 })).toMatchObject({ x: 200, y: 300 });
  });
});

describe('text style patches', () => {
  const apply = (patches: TextStylePatch[], start = text()) => patches.reduce((t, p) => applyTextStyle(t, p, letter), start);

  it.each<[string, TextStylePatch[], Partial<UserText>, Partial<UserText>]>([
    ['bold twice returns to 400', [{ toggleBold: true }, { toggleBold: true }], {}, { fontWeight: 400 }],
    ['bold twice from 600 returns to 400', [{ toggleBold: true }, { toggleBold: true }], { fontWeight: 600 }, { fontWeight: 400 }],
    ['italic', [{ toggleItalic: true }], {}, { fontStyle: 'italic' }],
    ['italic twice', [{ toggleItalic: true }, { toggleItalic: true }], {}, { fontStyle: 'normal' }],
    ['underline', [{ toggleUnderline: true }], { textDecoration: 'underline' }, { textDecoration: 'none' }],
    ['align right', [{ objectAlignHorizontal: 'right' }], {}, { x: 462 }],
    ['align centre', [{ objectAlignHorizontal: 'center' }], {}, { x: 231 }],
    ['align bottom', [{ objectAlignVertical: 'bottom' }], {}, { y: 762 }],
    ['align middle', [{ objectAlignVertical: 'middle' }], {}, { y: 381 }],
    ['copied keys', [{ fontSize: 20, color: '#dc2626', backgroundColor: 'transparent', textAlign: 'justify' }], {},
      { fontSize: 20, color: '#dc2626', backgroundColor: 'transparent', textAlign: 'justify' }],
    ['an unknown alignment changes nothing', [{ objectAlignHorizontal: 'sideways' as 'left' }], {}, { x: 40 }],
  ])('%s', (_, patches, start, expected) => {
    expect(apply(patches, text(start))).toMatchObject(expected);
  });

  it('never stores the toggles or the alignments on the text', () => {
    const styled = apply([{ toggleBold: true, toggleItalic: true, objectAlignHorizontal: 'left', objectAlignVertical: 'top' }]);
    expect(Object.keys(styled).filter((k) => k.startsWith('toggle') || k.startsWith('objectAlign'))).toEqual([]);
  });
});

describe('one Delete press', () => {
  const page = {
    userTexts: [text({ id: 1 }), text({ id: 2 })],
    userImages: [{ id: 3, src: '', x: 0, y: 0, width: 1, height: 1, opacity: 1 }],
    userShapes: [],
  };
  const selection = (texts: number[], images: number[], shapes: number[], overlays: number[]) => ({
    selectedTextIds: texts, selectedImageIds: images, selectedShapeIds: shapes, selectedOverlayIds: overlays,
  });

  it('removes the selected texts only, while an image is also selected', () => {
    const step = deleteStep(selection([2], [3], [], [9]));
    expect(step?.list).toBe('selectedTextIds');
    const after = step && 'update' in step ? step.update(page) : page;
    expect(after.userTexts.map((t) => t.id)).toEqual([1]);
    expect(after.userImages).toBe(page.userImages);
  });

  it.each([
    [selection([], [3], [5], []), 'selectedImageIds'],
    [selection([], [], [5], [9]), 'selectedShapeIds'],
    [selection([], [], [], [9]), 'selectedOverlayIds'],
    [selection([], [], [], []), undefined],
  ])('acts on the first kind selected: %j', (sel, list) => {
    expect(deleteStep(sel)?.list).toBe(list);
  });
});

describe('leaving the edit field', () => {
  it.each([
    ['', 'Sample Text'],
    ['   \n ', 'Sample Text'],
    ['  kept  ', '  kept  '],
  ])('%j becomes %j', (typed, kept) => {
    expect(finishedText(typed)).toBe(kept);
  });
});

describe('texts over original runs', () => {
  const overlay = { id: 3, str: 'Database', left: 102.5, top: 52.5, width: 90, height: 25, fontSize: 25, fontFamily: 'sans-serif' };

  it('keeps page units at every zoom and takes the run font', () => {
    const fields = { id: 9, color: '#000000', isEditing: false, isCoveringOriginal: true };
    const font = { fontFamily: '"Helvetica", sans-serif', fontWeight: 700, fontStyle: 'normal' as const, lineWidth: 130 };
    const atOne = textOverOriginal(overlay, fields, 1, font);
    expect(atOne).toMatchObject({ x: 100, y: 50, width: 150, height: 35, fontSize: 25, fontWeight: 700, fontFamily: '"Helvetica", sans-serif' });
    expect(atOne).not.toHaveProperty('lineWidth');
    const doubled = { ...overlay, left: 205, top: 105, width: 180, height: 50, fontSize: 50 };
    expect(textOverOriginal(doubled, fields, 2, { ...font, lineWidth: 260 })).toEqual(atOne);
    const halved = { ...overlay, left: 51.25, top: 26.25, width: 45, height: 12.5, fontSize: 12.5 };
    expect(textOverOriginal(halved, fields, 0.5, { ...font, lineWidth: 65 })).toEqual(atOne);
  });

  it('is never narrower than its line nor lower than one line of its size, and takes the size of the run', () => {
    const fields = { id: 9, color: '#000000', isEditing: true, isCoveringOriginal: false };
    const small = textOverOriginal({ ...overlay, width: 20, height: 10, fontSize: 10 }, fields, 1, { fontFamily: 'serif', lineWidth: 100 });
    expect(small).toMatchObject({ width: 108, height: 14, fontSize: 10 });
    expect(textOverOriginal({ ...overlay, width: 10, height: 5, fontSize: 5 }, fields, 0.5)).toMatchObject({ width: 60, height: 14, fontSize: 10 });
  });
});

describe('patches that change nothing', () => {
  it('leave the list and the page as they were, so nothing is recorded', () => {
    const items = [{ id: 1, opacity: 1 }, { id: 2, opacity: 1 }];
    expect(patchItems(items, [], { opacity: 0.5 })).toBe(items);
    expect(patchItems(items, [5], { opacity: 0.5 })).toBe(items);
    const changed = patchItems(items, [2], { opacity: 0.5 });
    expect(changed).toEqual([{ id: 1, opacity: 1 }, { id: 2, opacity: 0.5 }]);
    expect(changed[0]).toBe(items[0]);
    const page = { userTexts: [text({ id: 4 })], userImages: [], userShapes: [] };
    const gone = deleteStep({ selectedTextIds: [99], selectedImageIds: [], selectedShapeIds: [], selectedOverlayIds: [] });
    expect(gone && 'update' in gone && gone.update(page)).toBe(page);
  });
});
