// The Rendering tool's work, apart from its screens: the settings record and
// one run from the folder dialog to the written images. Host calls and the
// engine drawing the pages come in as `RenderRunSteps`, so the run is
// testable in Node.
import type { PDFDocumentProxy } from 'pdfjs-dist';
import type { DocumentRecord } from '../../platform/host';
import { handOver, type EngineCall } from '../../shared/engineCalls';
import { failureText } from '../../shared/errors';
import { joinFolder } from '../../shared/folders';
import { suggestName } from '../../shared/names';
import { reducedScaleNote, type PageImageOptions } from '../../shared/pageImage';
import type { PageFileEngines } from '../../shared/pageFileEngines';
import type { HostSteps } from '../../shared/savedCopy';

export type RenderFormat = 'PNG' | 'JPEG';

export interface RenderConfig {
  format: RenderFormat;
  /** Pixels per point of the page. */
  quality: number;
  /** "#ffffff" or "transparent"; always "#ffffff" with JPEG. */
  backgroundColor: string;
}

declare module '../../shared/events' {
  interface BusEvents {
    'start-render': RenderConfig;
  }
}

export const RENDER_SCALES: Array<{ label: string; value: number }> = [
  { label: 'Draft (1x Scale - Small Size)', value: 1 },
  { label: 'Standard (1.5x Scale)', value: 1.5 },
  { label: 'High (2x Scale - Good Quality)', value: 2 },
  { label: 'Print Ready (4x Scale - Large Size)', value: 4 },
];

export const BACKGROUNDS: Array<{ label: string; value: string }> = [
  { label: 'White', value: '#ffffff' },
  { label: 'Transparent', value: 'transparent' },
];

export const FOLDER_DIALOG_TITLE = 'Select output folder for rendered images';
export const FAILURE_MESSAGE = 'Failed to render pages. See console for details.';

/** What the panel sends: JPEG has no transparency, so it always gets white. */
export const renderConfig = (format: RenderFormat, quality: number, background: string): RenderConfig => ({
  format,
  quality,
  backgroundColor: format === 'JPEG' ? '#ffffff' : background,
});

/** Where page `n` goes: Report.PDF as JPEG in /out gives /out/Report_page_n.jpeg. */
export const renderedImagePath = (folder: string, name: string, n: number, format: string) =>
  joinFolder(folder, suggestName(name, `_page_${n}.${format.toLowerCase()}`));

const imageType = (extension: string) => (extension === 'jpeg' || extension === 'jpg' ? 'image/jpeg' : 'image/png');

export interface RenderRunSteps extends Pick<HostSteps, 'read' | 'write' | 'alert' | 'setBusy'> {
  askFolder(title: string): Promise<unknown>;
  info(message: string): void;
  error(message: string): void;
  setError(text: string): void;
  /** The run's progress for the busy card: pages begun so far of all it renders. */
  setProgress(done: number, total: number): void;
  /** Where the pages are drawn. */
  engine: EngineCall<PageFileEngines>;
  /** The password the document at `fullPath` was unlocked with, if any. */
  password(fullPath: string): string | undefined;
}

/** The busy card's line for page `n` of `total` under way. */
export const progressText = (n: number, total: number) => `Rendering page ${n} of ${total}...`;

/**
 * One run: the selected pages (0-based indices) of the document, in ascending
 * order, each written as one image into the folder the user picks. The run
 * waits for the preview document, which the pages were chosen from.
 */
export async function runRender(
  doc: DocumentRecord | null,
  preview: PDFDocumentProxy | null,
  selected: Iterable<number>,
  config: RenderConfig,
  steps: RenderRunSteps,
): Promise<void> {
  const indices = [...selected].sort((a, b) => a - b);
  if (!doc || !preview || indices.length === 0) return;
  steps.setBusy(true);
  steps.setError('');
  try {
    const folder = await steps.askFolder(FOLDER_DIALOG_TITLE);
    if (typeof folder !== 'string' || folder === '') return;
    steps.info(
      `Starting render operation on ${doc.name}, rendering ${indices.length} pages (Format: ${config.format}, Scale: ${config.quality})`,
    );
    const extension = config.format.toLowerCase();
    const notes: string[] = [];
    const pageNumbers = indices.map((index) => index + 1);
    const source = await steps.read(doc);
    const options: PageImageOptions = { scale: config.quality, type: imageType(extension), background: config.backgroundColor };
    await steps.engine(
      'pageFiles',
      { source, pageNumbers, options, password: steps.password(doc.full_path) },
      {
        opened: () => {},
        drawing: (n) => steps.setProgress(pageNumbers.indexOf(n) + 1, pageNumbers.length),
        async page(n, image) {
          if (!image) return;
          const path = renderedImagePath(folder, doc.name, n, extension);
          await steps.write(path, image.bytes);
          steps.info(`Saved rendered page to: ${path}`);
          if (image.scale !== config.quality) {
            notes.push(reducedScaleNote(n, config.quality, image.scale));
            steps.info(notes[notes.length - 1]);
          }
        },
      },
      handOver(source),
    );
    const done = `Successfully rendered ${indices.length} pages into ${folder}`;
    steps.info(done);
    steps.alert([done, ...notes].join('\n'));
  } catch (error) {
    console.error('Error rendering pages:', error);
    steps.error(`Render operation failed: ${failureText(error)}`);
    steps.alert(FAILURE_MESSAGE);
  } finally {
    steps.setBusy(false);
  }
}
