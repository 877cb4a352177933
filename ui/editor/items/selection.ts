// How each gesture and event changes a page's four selection lists, written as
// data so that the page editor and its tests share one table.
import { NO_SELECTION, type PageSelection } from '../model/pageFrame';
import type { ItemKind } from './geometry';

export type SelectionAction =
  /** A press on a text or an image, or on a shape that is already selected; `toggle` with Ctrl or Meta. */
  | { kind: 'press-item'; itemType: ItemKind; id: number; toggle: boolean }
  | { kind: 'double-click-shape'; id: number }
  | { kind: 'press-handle'; itemType: ItemKind; id: number }
  /** A press on the page box itself with no shape armed. */
  | { kind: 'press-page'; keep: boolean }
  | { kind: 'marquee'; textIds: readonly number[]; overlayIds: readonly number[]; add: boolean }
  | { kind: 'shape-drawn'; id: number }
  | { kind: 'deleted'; list: keyof PageSelection }
  | { kind: 'text-added'; id: number }
  | { kind: 'image-added'; id: number }
  | { kind: 'shape-armed' }
  | { kind: 'covering-texts'; ids: readonly number[] };

export const SELECTION_KEY: Record<ItemKind, 'selectedTextIds' | 'selectedImageIds' | 'selectedShapeIds'> = {
  text: 'selectedTextIds',
  image: 'selectedImageIds',
  shape: 'selectedShapeIds',
};

const toggled = (ids: readonly number[], id: number) => (ids.includes(id) ? ids.filter((i) => i !== id) : [...ids, id]);

/** Each id once, earlier ones first. */
const joined = (ids: readonly number[], more: readonly number[]) => [...new Set([...ids, ...more])];

export function selectAfter(s: PageSelection, action: SelectionAction): PageSelection {
  switch (action.kind) {
    case 'press-item': {
      const key = SELECTION_KEY[action.itemType];
      const picked = action.toggle ? toggled(s[key], action.id) : [action.id];
      // Shapes stay selected under a text or image press; a shape press clears texts and images alike.
      const base = action.itemType === 'shape' ? { ...NO_SELECTION } : { ...NO_SELECTION, selectedShapeIds: s.selectedShapeIds };
      return { ...base, [key]: picked };
    }
    case 'double-click-shape':
      return { ...NO_SELECTION, selectedShapeIds: [action.id] };
    case 'press-handle':
      return { ...s, [SELECTION_KEY[action.itemType]]: [action.id] };
    case 'press-page':
      return action.keep ? s : NO_SELECTION;
    case 'marquee':
      return {
        ...s,
        selectedTextIds: action.add ? joined(s.selectedTextIds, action.textIds) : [...action.textIds],
        selectedOverlayIds: action.add ? joined(s.selectedOverlayIds, action.overlayIds) : [...action.overlayIds],
      };
    case 'shape-drawn':
      return { ...s, selectedShapeIds: [action.id] };
    case 'deleted':
      return { ...s, [action.list]: [] };
    case 'text-added':
      return { ...s, selectedTextIds: [action.id], selectedOverlayIds: [] };
    case 'image-added':
      return { ...s, selectedTextIds: [], selectedImageIds: [action.id], selectedOverlayIds: [] };
    case 'shape-armed':
      return NO_SELECTION;
    case 'covering-texts':
      return { ...s, selectedTextIds: joined(s.selectedTextIds, action.ids), selectedOverlayIds: [] };
  }
}
