// The page ranges typed for "Split by Range": comma-separated pieces, each a
// single page or a span "start-end". Pieces that don't read are skipped.

/**
 * The longest integer the text begins with: an optional "+", then decimal
 * digits (leading zeros stay decimal), or "0x"/"0X" and hexadecimal digits.
 * What follows is ignored ("7a" reads 7, "2.9" reads 2); null when nothing reads.
 */
export function readLeadingInteger(text: string): number | null {
  const hex = /^\+?0[xX]([0-9a-fA-F]*)/.exec(text);
  if (hex) return hex[1] === '' ? null : parseInt(hex[1], 16);
  const decimal = /^\+?(\d+)/.exec(text);
  return decimal ? parseInt(decimal[1], 10) : null;
}

function piecePages(piece: string, pageCount: number): number[] {
  if (piece.includes('-')) {
    const [first, second] = piece.split('-');
    const start = readLeadingInteger(first.trim());
    const end = readLeadingInteger(second.trim());
    // A span reaching past the last page is dropped whole, not shortened.
    if (start === null || end === null || start < 1 || end > pageCount) return [];
    const pages: number[] = [];
    for (let page = start; page <= end; page++) pages.push(page);
    return pages;
  }
  const page = readLeadingInteger(piece.trim());
  return page !== null && page >= 1 && page <= pageCount ? [page] : [];
}

/** The pages (from 1) that `input` names in a document of `pageCount` pages, ascending, each once. */
export function parsePageRanges(input: string, pageCount: number): number[] {
  const pages = new Set<number>();
  for (const piece of input.split(',')) for (const page of piecePages(piece, pageCount)) pages.add(page);
  return [...pages].sort((a, b) => a - b);
}
