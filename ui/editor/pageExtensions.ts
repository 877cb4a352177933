// Where the page's own items plug into the page editor: each extension is a
// hook run by every page editor, in this list's order, with the page's frame.
// It may add pointer handlers to the page box and draw into the item layer,
// above the original-text boxes. The list is fixed when the program is built.
import type { PageExtensionHook } from './model/pageFrame';
import { usePageItems } from './items/usePageItems';

export const PAGE_EXTENSIONS: PageExtensionHook[] = [usePageItems];
