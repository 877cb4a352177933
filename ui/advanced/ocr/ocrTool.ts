// The OCR tool's work, apart from its screens: the settings and run state, the
// shown percentage, the save dialog's options, and one run from the source to
// the written file. The host, the page renderer and the recognition library
// come in as `OcrRunSteps` and `OcrSource`, so the run is testable in Node.
import type { DocumentFonts } from '../../shared/documentFonts';
import { failureNotice, isPasswordProtected, PASSWORD_PROTECTED } from '../../shared/errors';
import { PDFDocument } from 'pdf-lib';
import type { DocumentRecord, PickerOptions } from '../../platform/host';
import { suggestName } from '../../shared/names';
import { drawTextLayer, type OcrLine, type OcrWord, type Transform, type WordBox } from './textLayer';
import { loadPdf } from '../../shared/pdfLoad';
import { pacedCalls } from './pacedCalls';
import type { HostSteps } from '../../shared/savedCopy';

export type { OcrLine, OcrWord } from './textLayer';

export type OcrOutputFormat = 'pdf' | 'text';

export interface OcrConfig {
  language: string;
  outputFormat: OcrOutputFormat;
}

export type OcrProgressStatus = 'idle' | 'processing' | 'done' | 'error';

export interface OcrProgress {
  status: OcrProgressStatus;
}

declare module '../../shared/events' {
  interface BusEvents {
    'start-ocr-pdf': OcrConfig;
    'ocr-progress': OcrProgress;
  }
}

export const initialOcrConfig = (): OcrConfig => ({ language: 'eng', outputFormat: 'pdf' });

export type OcrRunStatus = 'idle' | 'initializing' | 'processing' | 'done' | 'error';

export interface OcrRunState {
  status: OcrRunStatus;
  message: string;
  /** Recognition progress of the current page, 0 to 1. */
  progress: number;
  /** 1-based; 0 before the first page. */
  currentPage: number;
  totalPages: number;
}

export const IDLE_RUN: OcrRunState = { status: 'idle', message: '', progress: 0, currentPage: 0, totalPages: 0 };

export const INITIALIZING_MESSAGE = 'Initializing Tesseract Engine...';
export const SAVING_MESSAGE = 'Saving file...';
export const DONE_MESSAGE = 'OCR completed successfully!';
export const FALLBACK_ERROR = 'An error occurred during OCR';
export const SUCCESS_NOTICE = 'OCR completed and saved!';
export const FAILURE_NOTICE = 'OCR process failed.';
export const RECOGNIZING_STATUS = 'recognizing text';
const PRODUCER = 'Brannock';

/**
 * The least time between two showings of a page's progress. The engine
 * reports each percent, and every showing renders and paints the card again
 * while the recognition competes for the same cores.
 */
export const PROGRESS_INTERVAL_MS = 500;

/** How far the whole run is, 0 to 100: finished pages plus the share of the current one. */
export function overallPercent({ currentPage, totalPages, progress }: OcrRunState): number {
  if (totalPages === 0) return 0;
  return ((Math.max(currentPage, 1) - 1) / totalPages) * 100 + (progress * 100) / totalPages;
}

/** The percentage as shown: a whole number, halves upwards. */
export const shownPercent = (state: OcrRunState) => Math.round(overallPercent(state));

/** The bar never looks empty while a run goes. */
export const barPercent = (state: OcrRunState) => Math.max(5, overallPercent(state));

const OUTPUT_KINDS = {
  pdf: { title: 'Save OCR PDF', extension: 'pdf', filter: 'PDF Document' },
  text: { title: 'Save OCR Text', extension: 'txt', filter: 'Text File' },
} as const;

export function saveDialogOptions(name: string, format: OcrOutputFormat): PickerOptions {
  const kind = OUTPUT_KINDS[format];
  return {
    title: kind.title,
    defaultPath: suggestName(name, `_ocr.${kind.extension}`),
    filters: [{ name: kind.filter, extensions: [kind.extension] }],
  };
}

/** One page's part of the text file. */
export const pageTextBlock = (pageNumber: number, text: string) => `--- Page ${pageNumber} ---\n\n${text}\n\n`;

export interface PageRecognition {
  text: string;
  lines: OcrLine[];
}

/** One record of the recognition library's logger. */
export interface RecognizerLog {
  status: string;
  progress: number;
}

export interface Recognizer {
  /** Reads a page picture of `dpi` dots per inch. */
  recognize(image: unknown, dpi: number): Promise<PageRecognition>;
  /** Ends the worker. */
  terminate(): Promise<void>;
  /** Gives the recognizer back, idle, for a later run; where it cannot be, the run ends it. */
  release?(): Promise<void>;
}

export interface RenderedPage {
  /** What the recognizer reads (an encoded picture of the page). */
  image: unknown;
  /** From the page's user space to the picture's pixels. */
  transform: Transform;
  /** The picture's resolution. */
  dpi: number;
  /** For a picture taken from the file as it is: the page drawn instead, when the engine cannot read it. */
  redraw?(): Promise<RenderedPage>;
}

/** The opened document: its page count and its pages drawn for recognition. */
export interface OcrSource {
  numPages: number;
  /** `parsed` is the document as the writing library read it, when it could. */
  renderPage(pageNumber: number, parsed: PDFDocument | null): Promise<RenderedPage>;
}

export interface OcrRunSteps extends Pick<HostSteps, 'read' | 'write' | 'notify'> {
  askPath(options: PickerOptions): Promise<string | null>;
  createRecognizer(language: string, logger: (record: RecognizerLog) => void): Promise<Recognizer>;
  /** How many recognizers may read pages side by side; one when left out. */
  recognizerCount?(): number;
  /** The fonts of the searchable copy's invisible text. */
  layerFonts(target: PDFDocument): DocumentFonts;
  setRunState(change: Partial<OcrRunState>): void;
  sendProgress(status: OcrProgressStatus): void;
}

/** Host errors and the recognition library's arrive as plain text, the others as Error objects. */
export function errorMessage(error: unknown): string {
  if (typeof error === 'string' && error !== '') return error;
  const message = (error as { message?: unknown } | null)?.message;
  return typeof message === 'string' && message !== '' ? message : FALLBACK_ERROR;
}

const boxOf = ({ x0, y0, x1, y1 }: WordBox): WordBox => ({ x0, y0, x1, y1 });

interface LibraryLine {
  words: OcrWord[];
  bbox: WordBox;
  baseline?: (WordBox & { has_baseline?: boolean }) | null;
  rowAttributes?: { rowHeight?: number } | null;
}

/** The lines of a recognised page with their words, in the library's order (blocks, paragraphs, lines). */
export function linesOf(page: { blocks?: Array<{ paragraphs: Array<{ lines: LibraryLine[] }> }> | null }): OcrLine[] {
  return (page.blocks ?? []).flatMap((block) =>
    block.paragraphs.flatMap((paragraph) =>
      paragraph.lines.map(({ words, bbox, baseline, rowAttributes }) => ({
        words: words.map(({ text, bbox: box }) => ({ text, bbox: boxOf(box) })),
        bbox: boxOf(bbox),
        baseline: baseline && baseline.has_baseline !== false ? boxOf(baseline) : null,
        rowHeight: rowAttributes?.rowHeight,
      })),
    ),
  );
}

/** The failure a cancelled run ends in; it is not shown as an error. */
export class RunCancelled extends Error {
  constructor() {
    super('OCR cancelled');
    this.name = 'RunCancelled';
  }
}

/** `promise`, unless `signal` fires first. */
export function untilCancelled<T>(promise: Promise<T>, signal: AbortSignal | undefined): Promise<T> {
  if (!signal) return promise;
  if (signal.aborted) return Promise.reject(new RunCancelled());
  return new Promise<T>((resolve, reject) => {
    const cancel = () => reject(new RunCancelled());
    signal.addEventListener('abort', cancel, { once: true });
    promise.then(resolve, reject).finally(() => signal.removeEventListener('abort', cancel));
  });
}

async function loadForTextLayer(bytes: Uint8Array): Promise<PDFDocument> {
  const pdf = await loadPdf(bytes);
  pdf.setCreator(PRODUCER);
  pdf.setProducer(PRODUCER);
  return pdf;
}

/** Ends a run in the error state, with the failure's own text; a password-protected source says so in the tools' words. */
export function failRun(error: unknown, totalPages: number, steps: Pick<OcrRunSteps, 'setRunState' | 'sendProgress' | 'notify'>): void {
  console.error('OCR Error:', error);
  const message = isPasswordProtected(error) ? PASSWORD_PROTECTED : errorMessage(error);
  steps.setRunState({ status: 'error', message, progress: 0, currentPage: 0, totalPages });
  steps.sendProgress('error');
  steps.notify('error', failureNotice(error, FAILURE_NOTICE));
}

/** The first failure of `outcomes` that is not a cancellation, else a cancellation, else null. */
function firstFailure(outcomes: PromiseSettledResult<unknown>[]): unknown {
  const failures = outcomes.flatMap((outcome) => (outcome.status === 'rejected' ? [outcome.reason] : []));
  return failures.find((reason) => !(reason instanceof RunCancelled)) ?? failures[0] ?? null;
}

/**
 * One run over every page of `source`; the outcome goes out through `steps`.
 * With several recognizers (`recognizerCount`), pages are read side by side,
 * each drawn in turn on this thread and handed to the next free recognizer;
 * the layer and the text keep the pages' order. `cancel` stops it at the next
 * step, ends the workers at once and writes nothing; the view goes back to idle.
 * Recognizers that read every page they took are released, the others ended.
 */
export async function runOcr(doc: DocumentRecord, source: OcrSource, config: OcrConfig, steps: OcrRunSteps, cancel?: AbortSignal): Promise<void> {
  const totalPages = source.numPages;
  const recognizers: Recognizer[] = [];
  // Stops the other recognizers' pages once one fails, as a cancel does.
  const stop = new AbortController();
  const onCancel = () => stop.abort();
  cancel?.addEventListener('abort', onCancel, { once: true });
  if (cancel?.aborted) stop.abort();
  const step = <T>(promise: Promise<T>) => untilCancelled(promise, stop.signal);
  let idle = false;
  // The run's progress: the share done of each page under way, by recognizer.
  const underWay = new Map<number, number>();
  const shareUnderWay = () => [...underWay.values()].reduce((sum, share) => sum + share, 0);
  const shownProgress = pacedCalls(() => steps.setRunState({ progress: shareUnderWay() }), PROGRESS_INTERVAL_MS);
  try {
    // The searchable copy is written over the source; a text file needs it only to take scanned pictures from.
    const parsed = config.outputFormat === 'pdf' ? await loadForTextLayer(await steps.read(doc)) : await steps.read(doc).then(loadPdf).catch(() => null);
    const target = config.outputFormat === 'pdf' ? parsed : null;
    const path = await steps.askPath(saveDialogOptions(doc.name, config.outputFormat));
    if (path == null) {
      steps.sendProgress('idle');
      return;
    }
    steps.setRunState({ status: 'initializing', message: INITIALIZING_MESSAGE, progress: 0, currentPage: 0, totalPages });
    steps.sendProgress('processing');

    let finished = 0;
    const count = Math.max(1, Math.min(totalPages, steps.recognizerCount?.() ?? 1));
    const starting = Array.from({ length: count }, (_, index) =>
      steps.createRecognizer(config.language, ({ status, progress }) => {
        if (status !== RECOGNIZING_STATUS) return steps.setRunState({ message: status });
        underWay.set(index, progress);
        shownProgress.call();
      }),
    );
    for (const worker of starting)
      // A worker that becomes ready only after the run was cancelled or failed is ended as it arrives.
      worker.then((late) => (stop.signal.aborted ? void late.terminate() : void recognizers.push(late)), () => {});

    // Pages are drawn in order, one at a time (each drawing holds a whole
    // page's pixels), and one ahead of the recognizers: the first while they
    // start, each next one while they read.
    const drawings = new Map<number, Promise<RenderedPage>>();
    let drawingTurn: Promise<unknown> = Promise.resolve();
    const drawAhead = (pageNumber: number) => {
      if (pageNumber > totalPages || drawings.has(pageNumber)) return;
      const drawing = drawingTurn.then(() => step(source.renderPage(pageNumber, parsed)));
      drawingTurn = drawing.catch(() => {});
      drawings.set(pageNumber, drawing);
    };
    const drawnPage = (pageNumber: number) => {
      drawAhead(pageNumber);
      drawAhead(pageNumber + 1);
      const drawing = drawings.get(pageNumber)!;
      drawings.delete(pageNumber);
      return drawing;
    };
    drawAhead(1);
    const ready = await Promise.allSettled(starting.map(step));
    const startFailure = firstFailure(ready);
    if (startFailure !== null) throw startFailure;
    const fonts = target ? steps.layerFonts(target) : null;

    const pages: Array<PageRecognition & { transform: Transform }> = [];
    let nextPage = 1;
    const work = async (recognizer: Recognizer, index: number) => {
      while (nextPage <= totalPages) {
        const pageNumber = nextPage++;
        underWay.set(index, 0);
        shownProgress.restart();
        steps.setRunState({
          status: 'processing',
          message: `Processing page ${pageNumber}...`,
          currentPage: Math.min(finished + 1, totalPages),
          progress: shareUnderWay(),
        });
        let drawn = await drawnPage(pageNumber);
        let read: PageRecognition;
        try {
          read = await step(recognizer.recognize(drawn.image, drawn.dpi));
        } catch (error) {
          if (!drawn.redraw || stop.signal.aborted) throw error;
          console.warn(`OCR: page ${pageNumber}'s picture could not be read as it is; drawing the page instead:`, error);
          drawn = await step(drawn.redraw());
          read = await step(recognizer.recognize(drawn.image, drawn.dpi));
        }
        pages[pageNumber - 1] = { ...read, transform: drawn.transform };
        underWay.delete(index);
        finished++;
        steps.setRunState(finished === totalPages ? { currentPage: totalPages, progress: 1 } : { currentPage: finished + 1, progress: shareUnderWay() });
      }
    };
    const outcomes = await Promise.allSettled(
      (ready as PromiseFulfilledResult<Recognizer>[]).map(({ value }, index) =>
        work(value, index).catch((error) => {
          stop.abort();
          throw error;
        }),
      ),
    );
    shownProgress.stop();
    const failure = firstFailure(outcomes);
    if (failure !== null) throw failure;
    // Every recognizer is idle now, whatever happens to the file.
    idle = true;

    let text = '';
    for (const [index, page] of pages.entries()) {
      if (target) await step(drawTextLayer(target.getPage(index), page.lines, page.transform, fonts!));
      else text += pageTextBlock(index + 1, page.text);
    }

    steps.setRunState({ status: 'processing', message: SAVING_MESSAGE, progress: 1, currentPage: totalPages });
    const bytes = target ? await step(target.save()) : new TextEncoder().encode(text);
    if (stop.signal.aborted) throw new RunCancelled();
    await steps.write(path, bytes);
    steps.setRunState({ status: 'done', message: DONE_MESSAGE, progress: 1, currentPage: totalPages, totalPages });
    steps.sendProgress('done');
    steps.notify('success', SUCCESS_NOTICE);
  } catch (error) {
    if (error instanceof RunCancelled) {
      console.info('OCR cancelled');
      steps.setRunState(IDLE_RUN);
      steps.sendProgress('idle');
    } else failRun(error, totalPages, steps);
  } finally {
    shownProgress.stop();
    cancel?.removeEventListener('abort', onCancel);
    stop.abort();
    // A worker left running would hold its core and language data for the life of the page;
    // one stopped in the middle of a page cannot serve another run.
    const end = (recognizer: Recognizer) => (idle && recognizer.release ? recognizer.release() : recognizer.terminate());
    await Promise.all(recognizers.map((recognizer) => end(recognizer).catch((error) => console.error('Failed to end the OCR worker:', error))));
  }
}
