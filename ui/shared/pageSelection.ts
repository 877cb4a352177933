// The page selection of the page grids: page numbers from 1, ascending, no repeats.

export function togglePage(selection: readonly number[], page: number): number[] {
  if (selection.includes(page)) return selection.filter((p) => p !== page);
  return [...selection, page].sort((a, b) => a - b);
}

export const allPages = (pageCount: number) => Array.from({ length: pageCount }, (_, i) => i + 1);
