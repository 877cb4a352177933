// Full-text search over a document's pages: the page text, the hits, their
// snippets, and the marking of the input inside a snippet. No React and no
// host calls, so it runs in Node.
import type { PDFDocumentProxy } from 'pdfjs-dist';
import type { SearchConfig } from '../model/pageGeometry';

export interface SearchResult {
  pageNumber: number;
  textSnippet: string;
}

export interface SearchOptions {
  matchCase: boolean;
  wholeWord: boolean;
}

export const EMPTY_SEARCH: SearchConfig = { query: '', matchCase: false, wholeWord: false };

const SNIPPET_REACH = 30;

/** The page's text items joined with one space between neighbours; empty items count. */
export const pageTextOf = (items: ReadonlyArray<{ str?: string }>) => items.map((item) => item.str ?? '').join(' ');

/** The needle as searched: the input as typed, lower-cased unless the case must match. */
export const needleOf = (input: string, { matchCase }: Pick<SearchOptions, 'matchCase'>) =>
  matchCase ? input : input.toLowerCase();

const isWordCharacter = (ch: string | undefined) => ch !== undefined && /[A-Za-z0-9]/.test(ch);

/** Where the needle starts in the text; overlapping hits all count. */
export function findHits(text: string, needle: string, { matchCase, wholeWord }: SearchOptions): number[] {
  const haystack = matchCase ? text : text.toLowerCase();
  const hits: number[] = [];
  if (needle === '') return hits;
  for (let at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1)) {
    if (wholeWord && (isWordCharacter(haystack[at - 1]) || isWordCharacter(haystack[at + needle.length]))) continue;
    hits.push(at);
  }
  return hits;
}

/** Up to 30 characters either side of the hit, with "..." where the text goes on. */
export function snippetAt(text: string, at: number, length: number): string {
  const start = Math.max(0, at - SNIPPET_REACH);
  const end = Math.min(text.length, at + length + SNIPPET_REACH);
  return (start > 0 ? '...' : '') + text.slice(start, end) + (end < text.length ? '...' : '');
}

/** Every hit of the input on every page, in page order and by position within a page. */
export async function searchDocument(
  pdfDoc: PDFDocumentProxy,
  input: string,
  options: SearchOptions,
): Promise<{ results: SearchResult[]; config: SearchConfig }> {
  const needle = needleOf(input, options);
  const results: SearchResult[] = [];
  for (let pageNumber = 1; pageNumber <= pdfDoc.numPages; pageNumber++) {
    const content = await (await pdfDoc.getPage(pageNumber)).getTextContent();
    const text = pageTextOf(content.items as Array<{ str?: string }>);
    for (const at of findHits(text, needle, options)) results.push({ pageNumber, textSnippet: snippetAt(text, at, needle.length) });
  }
  return { results, config: { query: needle, matchCase: options.matchCase, wholeWord: options.wholeWord } };
}

export interface SnippetPart {
  text: string;
  marked: boolean;
}

/**
 * The snippet cut at every occurrence of the input, taken as literal text and
 * compared without regard to case unless the case must match.
 */
export function markedParts(snippet: string, input: string, matchCase: boolean): SnippetPart[] {
  if (input === '') return [{ text: snippet, marked: false }];
  const haystack = matchCase ? snippet : snippet.toLowerCase();
  const needle = matchCase ? input : input.toLowerCase();
  const parts: SnippetPart[] = [];
  let from = 0;
  for (let at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, from)) {
    if (at > from) parts.push({ text: snippet.slice(from, at), marked: false });
    parts.push({ text: snippet.slice(at, at + needle.length), marked: true });
    from = at + needle.length;
  }
  if (from < snippet.length) parts.push({ text: snippet.slice(from), marked: false });
  return parts;
}
