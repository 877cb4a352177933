import { describe, expect, it } from 'vitest';
import { selectAfter, type SelectionAction } from './selection';

const before = { selectedTextIds: [1], selectedImageIds: [2], selectedShapeIds: [3], selectedOverlayIds: [4] };
const row = (texts: number[], images: number[], shapes: number[], overlays: number[]) => ({
  selectedTextIds: texts,
  selectedImageIds: images,
  selectedShapeIds: shapes,
  selectedOverlayIds: overlays,
});

describe('selection lists after each action, from texts [1] images [2] shapes [3] overlays [4]', () => {
  it.each<[string, SelectionAction, ReturnType<typeof row>]>([
    ['press on a text', { kind: 'press-item', itemType: 'text', id: 9, toggle: false }, row([9], [], [3], [])],
    ['Ctrl press on a selected text', { kind: 'press-item', itemType: 'text', id: 1, toggle: true }, row([], [], [3], [])],
    ['press on an image', { kind: 'press-item', itemType: 'image', id: 9, toggle: false }, row([], [9], [3], [])],
    ['Ctrl press on another image', { kind: 'press-item', itemType: 'image', id: 9, toggle: true }, row([], [2, 9], [3], [])],
    ['press on a selected shape', { kind: 'press-item', itemType: 'shape', id: 3, toggle: false }, row([], [], [3], [])],
    ['Ctrl press on a selected shape', { kind: 'press-item', itemType: 'shape', id: 3, toggle: true }, row([], [], [], [])],
    ['double-click on a shape', { kind: 'double-click-shape', id: 9 }, row([], [], [9], [])],
    ['press on an image handle', { kind: 'press-handle', itemType: 'image', id: 9 }, row([1], [9], [3], [4])],
    ['press on the page', { kind: 'press-page', keep: false }, row([], [], [], [])],
    ['Ctrl press on the page', { kind: 'press-page', keep: true }, before],
    ['marquee', { kind: 'marquee', textIds: [5], overlayIds: [], add: false }, row([5], [2], [3], [])],
    ['Ctrl marquee', { kind: 'marquee', textIds: [5, 1], overlayIds: [6], add: true }, row([1, 5], [2], [3], [4, 6])],
    ['shape drawn', { kind: 'shape-drawn', id: 9 }, row([1], [2], [9], [4])],
    ['texts deleted', { kind: 'deleted', list: 'selectedTextIds' }, row([], [2], [3], [4])],
    ['text added', { kind: 'text-added', id: 9 }, row([9], [2], [3], [])],
    ['image added', { kind: 'image-added', id: 9 }, row([], [9], [3], [])],
    ['shape armed', { kind: 'shape-armed' }, row([], [], [], [])],
    ['covering texts made', { kind: 'covering-texts', ids: [8, 9] }, row([1, 8, 9], [2], [3], [])],
  ])('%s', (_, action, expected) => {
    expect(selectAfter(before, action)).toEqual(expected);
  });
});
