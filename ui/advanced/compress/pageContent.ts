// What a page is made of, read from its content streams without drawing it:
// whether it shows any text (then it must stay a real page, not a picture).
import { PDFArray, PDFDict, PDFName, PDFRef, PDFStream, type PDFContext, type PDFPage } from 'pdf-lib';
import { streamBytes } from '../../shared/streamBytes';

// A string or an array of strings followed by a text-showing operator.
const SHOWS_TEXT = /[)\]>]\s*(?:Tj|TJ|'|")(?![A-Za-z])/;

const latin1 = (bytes: Uint8Array) => {
  let text = '';
  for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode(...bytes.subarray(i, i + 8192));
  return text;
};

function contentStreams(context: PDFContext, contents: unknown): PDFStream[] {
  const item = contents instanceof PDFRef ? context.lookup(contents) : contents;
  if (item instanceof PDFStream) return [item];
  if (item instanceof PDFArray) return item.asArray().flatMap((part) => contentStreams(context, part));
  return [];
}

// Streams that cannot be read count as showing text: such a page is kept as it is.
function streamsShowText(context: PDFContext, streams: PDFStream[], resources: PDFDict | undefined, seen: Set<PDFStream>): boolean {
  for (const stream of streams) {
    if (seen.has(stream)) continue;
    seen.add(stream);
    const bytes = streamBytes(stream);
    if (bytes === null) return true;
    if (SHOWS_TEXT.test(latin1(bytes))) return true;
  }
  const xobjects = resources?.lookupMaybe(PDFName.of('XObject'), PDFDict);
  if (!xobjects) return false;
  for (const value of xobjects.values()) {
    const form = value instanceof PDFRef ? context.lookup(value) : value;
    if (!(form instanceof PDFStream) || seen.has(form)) continue;
    if (form.dict.lookup(PDFName.of('Subtype')) !== PDFName.of('Form')) continue;
    const formResources = form.dict.lookupMaybe(PDFName.of('Resources'), PDFDict) ?? resources;
    if (streamsShowText(context, [form], formResources, seen)) return true;
  }
  return false;
}

/** Whether the page draws any text, its own or in the forms it draws. */
export function pageShowsText(page: PDFPage): boolean {
  const { context } = page.doc;
  const streams = contentStreams(context, page.node.get(PDFName.of('Contents')));
  return streamsShowText(context, streams, page.node.Resources(), new Set());
}
