// The Redact tool's rules apart from its screens: drags into boxes, zoom, the
// page counter, and one run from the save dialog to the written file.
import type { DocumentRecord } from '../../platform/host';
import { handOver, type EngineCall } from '../../shared/engineCalls';
import { saveDerivedCopy, type HostSteps, type SaveCopySteps } from '../../shared/savedCopy';
import { cleanedLine } from './coveredWords';
import { FRAME_HEIGHT, MIN_BOX_SIZE, type RedactBox, type RedactConfig } from './redactEngine';
import type { RedactEngines } from './engine';

export const SAVE_TITLE = 'Save Redacted PDF';
export const NO_BOX_MESSAGE = 'Please draw at least one redaction box before applying.';
/** Space between page frames, in layout pixels. */
export const PAGE_GAP = 24;

export interface RedactRunSteps extends SaveCopySteps, Pick<HostSteps, 'alert'> {
  /** Where the redacted copy is made, its page pictures drawn. */
  engine: EngineCall<RedactEngines>;
  /** Told at a run's start (null) and after the copy is made what else was taken out of the file. */
  reportCleaned(line: string | null): void;
}

export async function runRedact(doc: DocumentRecord | null, boxes: RedactBox[], steps: RedactRunSteps): Promise<void> {
  if (!doc || boxes.length === 0) {
    steps.alert(NO_BOX_MESSAGE);
    return;
  }
  await saveDerivedCopy(
    doc,
    {
      suffix: '_redacted.pdf',
      make: async (source) => {
        steps.reportCleaned(null);
        const { pdf, cleaned } = await steps.engine('redactPdf', [source, boxes], {}, handOver(source));
        steps.reportCleaned(cleanedLine(cleaned));
        return pdf;
      },
      success: 'Document redacted and saved successfully!',
      failure: 'Failed to redact document.',
      failureLine: 'Redaction failed:',
    },
    steps,
  );
}

export interface FramePoint {
  x: number;
  y: number;
}

/** The box a finished drag makes, or null when it is 10 units or less in either direction. */
export function boxFromDrag(pageIndex: number, start: FramePoint, end: FramePoint, config: RedactConfig): Omit<RedactBox, 'id'> | null {
  const width = Math.abs(end.x - start.x);
  const height = Math.abs(end.y - start.y);
  if (width <= MIN_BOX_SIZE || height <= MIN_BOX_SIZE) return null;
  return { pageIndex, x: Math.min(start.x, end.x), y: Math.min(start.y, end.y), width, height, config };
}

/** A short random text of base-36 digits. */
export const newBoxId = () => Math.random().toString(36).slice(2, 11);

export const zoomIn = (zoom: number) => Math.min(zoom + 0.25, 3);
export const zoomOut = (zoom: number) => Math.max(zoom - 0.25, 0.5);

/** The page whose frame holds the top of the scrolled area, from 1. */
export function pageAtScroll(scrollTop: number, zoom: number, pageCount: number): number {
  const page = Math.floor(scrollTop / (FRAME_HEIGHT * zoom + PAGE_GAP)) + 1;
  return Math.max(1, Math.min(page, Math.max(pageCount, 1)));
}
