// What a page editor offers the extensions that plug into it: the page's frame,
// its selection, and what an extension may add to the page box.
import type { Dispatch, HTMLAttributes, ReactNode, RefObject, SetStateAction } from 'react';
import type { PageData, PageUpdater, ShapeType, UserText } from './editStore';
import type { Box, CoverRect, SearchConfig, TextOverlay } from './pageGeometry';
import type { PDFDocumentProxy } from '../../shared/pageRender';
import type { RunFont } from './runFont';

export interface PageSelection {
  selectedTextIds: readonly number[];
  selectedImageIds: readonly number[];
  selectedShapeIds: readonly number[];
  selectedOverlayIds: readonly number[];
}

export const NO_SELECTION: PageSelection = {
  selectedTextIds: [],
  selectedImageIds: [],
  selectedShapeIds: [],
  selectedOverlayIds: [],
};

export interface PageEditorProps {
  pdfDoc: PDFDocumentProxy;
  pageNumber: number;
  scale: number;
  isActive: boolean;
  triggerAddText: number;
  pageData: PageData;
  updatePageData: (pageNumber: number, updater: PageUpdater, commit?: boolean) => void;
  /** Registers work in progress that undo, redo and a switch of document commit first. */
  holdPending: (settle: () => void) => () => void;
  /** Completes the page's last step with a value that was read after it (always this `pageNumber`). */
  amendPageData: (pageNumber: number, updater: PageUpdater) => void;
  searchConfig: SearchConfig;
  /** The page's size at zoom 1 as the viewer has it, for the box until the page's own size is read. */
  knownSize?: { width: number; height: number };
  /** Some part of the page lies within 100 px of the viewer's visible area. */
  inView: boolean;
  /** The page is just below those in view: it is drawn once no page in view is being drawn. */
  drawAhead?: boolean;
  /** The shape armed on every page when this page editor was mounted, if any. */
  armedShape?: ShapeType | null;
}

/** What the frame offers its extensions. */
export interface PageFrame extends PageEditorProps {
  /** Page size in pixels at `scale`; 0 x 0 until read. */
  pageBox: { width: number; height: number };
  pageBoxRef: RefObject<HTMLDivElement | null>;
  isRendered: boolean;
  textOverlays: readonly TextOverlay[];
  selection: PageSelection;
  setSelection: Dispatch<SetStateAction<PageSelection>>;
  /** Covers the given runs in white and removes their boxes, as one step. */
  hideOriginalText: (overlays: readonly TextOverlay[]) => void;
  /** The colour of original text under a box, from the rendered canvas. */
  sampleTextColor: (box: Box) => string;
  /** The same colour read from a finer drawing of the box: true to the glyphs, a moment later. */
  sampleTextColorFiner: (box: Box) => Promise<string | null>;
  /** How a run of original text is set: family, weight, style and the width of its line. */
  runFont: (overlay: TextOverlay) => RunFont;
  /** The text being edited on this page, if any. */
  textDraft: TextDraftControl;
}

export interface PageExtension {
  pageBoxHandlers?: Omit<HTMLAttributes<HTMLDivElement>, 'children' | 'className' | 'style'>;
  /** Drawn in the item layer after the original-text boxes. */
  items?: ReactNode;
}

export type PageExtensionHook = (frame: PageFrame) => PageExtension;

/** A text while it is being edited (items/textDraft.ts keeps it). */
export interface TextDraft {
  /** The text as typed so far, in page units. */
  readonly text: UserText;
  /** A new text joins the page when the edit ends; otherwise the text of that id is changed. */
  readonly isNew: boolean;
  /** The cover over the original run a rewritten text replaces; it joins the page with the text. */
  readonly cover?: CoverRect;
}

export interface TextDraftControl {
  draft: TextDraft | null;
  open: (draft: TextDraft) => void;
  type: (text: string) => void;
  finish: () => void;
  /**
   * Gives the text of that id a colour read after it was made, while it is edited
   * or in the step that added it, unless its colour is no longer `from` (the user chose another).
   */
  recolor: (id: number, from: string, color: string) => void;
}
