// The document events by which the editing palette reaches the page editors.
import type { ShapeType, UserImage, UserShape, UserText } from '../model/editStore';

export type TextAlign = NonNullable<UserText['textAlign']>;

/** The palette sends one key per event; a page editor accepts any mix. */
export interface TextStylePatch {
  fontFamily?: string;
  fontSize?: number;
  fontWeight?: number;
  toggleBold?: true;
  toggleItalic?: true;
  toggleUnderline?: true;
  textAlign?: TextAlign;
  color?: string;
  backgroundColor?: string;
  objectAlignHorizontal?: 'left' | 'center' | 'right';
  objectAlignVertical?: 'top' | 'middle' | 'bottom';
}

export type ImageStylePatch = Partial<Pick<UserImage, 'opacity'>>;
export type ShapeStylePatch = Partial<Pick<UserShape, 'strokeColor' | 'fillColor' | 'strokeWidth'>>;

export const PAGE_NUMBER_POSITIONS = ['Bottom Center', 'Bottom Right', 'Bottom Left', 'Top Center', 'Top Right', 'Top Left'] as const;
export const PAGE_NUMBER_FORMATS = ['1, 2, 3...', 'Page 1 of 10', 'i, ii, iii...'] as const;

export interface PageNumbersRequest {
  position: string;
  format: string;
}

declare module '../../shared/events' {
  interface BusEvents {
    'add-image-to-pdf': { src: string };
    'set-drawing-shape': { type: ShapeType };
    'reset-drawing-shape': undefined;
    'add-page-numbers': PageNumbersRequest;
    'update-text-style': TextStylePatch;
    'update-image-style': ImageStylePatch;
    'update-shape-style': ShapeStylePatch;
  }
}
