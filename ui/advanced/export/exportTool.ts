// The export's work, apart from its dialog: the choices, the destination rule,
// the browse request and one export run. Host calls and the engine drawing
// page images come in as `ExportSteps`, so the run is testable in Node.
import type { DocumentRecord, PickerOptions } from '../../platform/host';
import { handOver, type EngineCall } from '../../shared/engineCalls';
import { describeFailure } from '../../shared/errors';
import { isPdfPath, joinFolder, parentFolder } from '../../shared/folders';
import { suggestName } from '../../shared/names';
import { reducedScaleNote } from '../../shared/pageImage';
import type { PageFileEngines } from '../../shared/pageFileEngines';
import type { HostSteps } from '../../shared/savedCopy';
import { PDF_DOCUMENT_FILTER } from '../../shared/saving';

export type ExportFormat = 'PDF' | 'PNG' | 'JPEG' | 'SVG';

export const FORMATS: Array<{ value: ExportFormat; label: string }> = [
  { value: 'PDF', label: 'PDF (Portable Document Format)' },
  { value: 'PNG', label: 'PNG (High Quality Images)' },
  { value: 'JPEG', label: 'JPEG (Compressed Images)' },
  { value: 'SVG', label: 'SVG (Vector Graphics)' },
];

/** The qualities with the scale of their page images (1 = one pixel per point). */
export const QUALITIES = [
  { value: 'Standard (Recommended)', scale: 1.5 },
  { value: 'High Quality (300 DPI)', scale: 300 / 72 },
  { value: 'Maximum (Print Ready)', scale: 4 },
  { value: 'Low (Small File Size)', scale: 1 },
] as const;

export type ExportQuality = (typeof QUALITIES)[number]['value'];

export const scaleOf = (quality: ExportQuality) => QUALITIES.find((q) => q.value === quality)!.scale;

export const EXPORT_FOLDER = 'Exported_PDFs';
export const PDF_SUFFIX = '_exported.pdf';
export const UNNAMED_EXPORT = 'exported_document.pdf';
export const FOLDER_DIALOG_TITLE = 'Select Destination Folder';
export const NO_DOCUMENT = 'No active document selected for export.';
export const EXPORTING = 'Exporting document...';

/** The status line while page `n` of `total` is drawn. */
export const exportingPage = (n: number, total: number) => `Exporting page ${n} of ${total}...`;

export type StatusKind = 'success' | 'error' | 'info';
export interface ExportStatus {
  kind: StatusKind;
  message: string;
}

/** The destination before any document is active: the documents folder's "Exported_PDFs". */
export const initialDestination = (documents: string) => joinFolder(documents, EXPORT_FOLDER);

/**
 * The destination that an active document brings: its folder, or the
 * documents folder when the record names none; null leaves it as it is.
 */
export function documentDestination(doc: DocumentRecord | null, documents: string): string | null {
  if (!doc || doc.full_path === '') return null;
  return doc.path !== '' ? doc.path : documents;
}

export type BrowseRequest = { dialog: 'save' | 'open'; options: PickerOptions };

/** The dialog behind the folder button: a save dialog for a PDF copy, a folder dialog otherwise. */
export function browseRequest(format: ExportFormat, destination: string, doc: DocumentRecord | null): BrowseRequest {
  if (format !== 'PDF') return { dialog: 'open', options: { directory: true, multiple: false, title: FOLDER_DIALOG_TITLE } };
  const name = doc ? suggestName(doc.name, PDF_SUFFIX) : UNNAMED_EXPORT;
  return { dialog: 'save', options: { defaultPath: joinFolder(destination, name), filters: [PDF_DOCUMENT_FILTER] } };
}

const EXTENSIONS: Record<Exclude<ExportFormat, 'PDF'>, string> = { PNG: 'png', JPEG: 'jpg', SVG: 'svg' };

/**
 * A page image as an SVG file. No vector writer is at hand, so the page's
 * picture, encoded as PNG, is embedded whole at its own size.
 */
export function svgOfPng(png: Uint8Array, width: number, height: number): Uint8Array {
  let binary = '';
  for (let i = 0; i < png.length; i += 0x8000) binary += String.fromCharCode(...png.subarray(i, i + 0x8000));
  const svg =
    `<?xml version="1.0" encoding="UTF-8"?>\n` +
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">` +
    `<image width="${width}" height="${height}" href="data:image/png;base64,${btoa(binary)}"/></svg>\n`;
  return new TextEncoder().encode(svg);
}

export interface ExportSettings {
  format: ExportFormat;
  quality: ExportQuality;
  destination: string;
}

export interface ExportSteps extends Pick<HostSteps, 'write'> {
  read(path: string): Promise<Uint8Array>;
  exists(path: string): Promise<boolean>;
  makeFolder(path: string): Promise<void>;
  log(message: string): void;
  /** The status line while the run goes. */
  progress?(message: string): void;
  /** Where page images are drawn. */
  engine: EngineCall<PageFileEngines>;
  /** The password the document at `fullPath` was unlocked with, if any. */
  password(fullPath: string): string | undefined;
  /** Whether "Edit PDF" shows edits on the document; they live in memory and never reach the file. */
  hasEdits?(fullPath: string): boolean;
}

export const EDITS_NOT_INCLUDED = 'Edits made in Edit PDF are not included: they are kept in the editor only.';

async function ensureFolder(folder: string, steps: ExportSteps): Promise<void> {
  if (folder !== '' && !(await steps.exists(folder))) await steps.makeFolder(folder);
}

async function exportCopy(doc: DocumentRecord, bytes: Uint8Array, destination: string, steps: ExportSteps): Promise<string> {
  const target = isPdfPath(destination) ? destination : joinFolder(destination, suggestName(doc.name, PDF_SUFFIX));
  await ensureFolder(parentFolder(target), steps);
  await steps.write(target, bytes);
  const message = `Successfully exported PDF to: ${target}`;
  steps.log(message);
  return message;
}

async function exportImages(doc: DocumentRecord, bytes: Uint8Array, settings: ExportSettings, steps: ExportSteps) {
  const format = settings.format as Exclude<ExportFormat, 'PDF'>;
  const scale = scaleOf(settings.quality);
  const folder = isPdfPath(settings.destination) ? parentFolder(settings.destination) : settings.destination;
  const extension = EXTENSIONS[format];
  const notes: string[] = [];
  const type = format === 'JPEG' ? 'image/jpeg' : 'image/png';
  const pageCount = await steps.engine(
    'pageFiles',
    { source: bytes, options: { scale, type }, password: steps.password(doc.full_path) },
    {
      // Only a document that opens gets its folder.
      opened: () => ensureFolder(folder, steps),
      drawing: async (n, count) => steps.progress?.(exportingPage(n, count)),
      async page(n, image) {
        if (!image) throw new Error(`No drawing surface for page ${n}`);
        const file = format === 'SVG' ? svgOfPng(image.bytes, image.width, image.height) : image.bytes;
        await steps.write(joinFolder(folder, suggestName(doc.name, `_page_${n}.${extension}`)), file);
        if (image.scale !== scale) notes.push(reducedScaleNote(n, Number(scale.toFixed(2)), image.scale));
      },
    },
    handOver(bytes),
  );
  return [`Successfully exported ${pageCount} page(s) to folder: ${folder}`, ...notes].join(' ');
}

/**
 * One export of `doc` with the settings of the moment it started. Reports
 * "Exporting document..." at its start and returns the outcome to show.
 */
export async function runExport(
  doc: DocumentRecord | null,
  settings: ExportSettings,
  steps: ExportSteps,
  started: () => void = () => {},
): Promise<ExportStatus> {
  if (!doc) return { kind: 'error', message: NO_DOCUMENT };
  started();
  try {
    const bytes = await steps.read(doc.full_path);
    const message =
      settings.format === 'PDF'
        ? await exportCopy(doc, bytes, settings.destination, steps)
        : await exportImages(doc, bytes, settings, steps);
    return { kind: 'success', message: steps.hasEdits?.(doc.full_path) ? `${message}. ${EDITS_NOT_INCLUDED}` : message };
  } catch (error) {
    console.error('Export failed:', error);
    return { kind: 'error', message: `Export failed: ${describeFailure(error)}` };
  }
}
