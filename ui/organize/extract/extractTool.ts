// The Extract Pages tool's work apart from its screens: the settings record,
// the suggested name, and one run from the dialog to the written files and,
// on request and after a yes, the source rewritten without those pages.
import { failureNotice } from '../../shared/errors';
import type { DocumentRecord } from '../../platform/host';
import { appLogger } from '../../shared/logger';
import { suggestName } from '../../shared/names';
import { writeCopies, type OpenPageSource, type PageSource } from '../../shared/pageSource';
import { appendToFolder } from '../../shared/folders';
import { outputClash } from '../../shared/outputPaths';
import type { HostSteps, SourceChecks } from '../../shared/savedCopy';
import { changedSinceReadMessage, changedSinceShownMessage, readShownSource, sameVersion, type FileVersion } from '../../shared/sourceVersion';

export type ExtractMode = 'single' | 'separate';

export interface ExtractConfig {
  mode: ExtractMode;
  deleteAfter: boolean;
}

declare module '../../shared/events' {
  interface BusEvents {
    'start-extract': ExtractConfig;
  }
}

export const initialExtractConfig = (): ExtractConfig => ({ mode: 'single', deleteAfter: false });

export const SAVE_TITLE = 'Save Extracted PDF';
export const FOLDER_TITLE = 'Select output folder for extracted pages';
export const NO_PAGE_MESSAGE = 'Please select at least one page to extract.';
export const DELETE_QUESTION =
  'You have chosen to delete the extracted pages from the original document. The original file will be rewritten without them (its bookmarks, properties and page labels are kept for the remaining pages). Do you want to overwrite the original document now?';
export const ALL_PAGES_MESSAGE = 'Cannot delete all pages from the document. The original document was kept.';
export const UPDATED_MESSAGE = 'Original document has been updated. Please reopen it to see changes.';
export const FAILURE_MESSAGE = 'Failed to extract pages. See console for details.';

/** The save dialog's suggestion: a final ".pdf" (any case) becomes "_extracted.pdf"; other names stay as they are. */
export const extractedName = (name: string) => (name.toLowerCase().endsWith('.pdf') ? suggestName(name, '_extracted.pdf') : name);

/** The "separate" file of source page `page` (from 1). */
export const pageFileName = (name: string, page: number) => `${suggestName(name, '')}_page_${page}.pdf`;

export interface ExtractRunSteps extends Pick<HostSteps, 'alert' | 'read' | 'write' | 'setBusy'>, SourceChecks {
  /** The host's yes/no question; true for yes. */
  confirm(message: string): Promise<boolean>;
  askSavePath(suggestedName: string): Promise<string | null>;
  /** The folder dialog's answer as the host gives it. */
  pickFolder(): Promise<unknown>;
  /** Loads the source where the copies are made. */
  openPages: OpenPageSource;
}

/** The active document as its page grid shows it. */
export interface ExtractSource {
  doc: DocumentRecord;
  pageCount: number;
  /** The file as it stood when its pages were opened. */
  shown: FileVersion;
}

/** `selection` holds the picked page numbers (from 1). */
export async function runExtract({ doc, pageCount, shown }: ExtractSource, selection: readonly number[], config: ExtractConfig, steps: ExtractRunSteps): Promise<void> {
  if (selection.length === 0) return steps.alert(NO_PAGE_MESSAGE);
  steps.setBusy(true);
  let source: PageSource | null = null;
  try {
    const read = await readShownSource(doc.full_path, doc.name, shown, () => steps.read(doc), steps.version);
    if ('refusal' in read) return steps.alert(read.refusal);
    source = await steps.openPages(read.bytes);
    if (source.pageCount !== pageCount) return steps.alert(changedSinceShownMessage(doc.name));
    const picked = [...new Set(selection)].sort((a, b) => a - b).map((page) => page - 1);
    if (config.mode === 'single') {
      const path = await steps.askSavePath(extractedName(doc.name));
      if (path == null) return;
      const clash = await outputClash([path], [doc.full_path], steps.identify);
      if (clash) return steps.alert(clash);
      await steps.write(path, await source.copy(picked));
      steps.alert(`Successfully extracted selected pages into ${path}`);
    } else {
      const folder = await steps.pickFolder();
      if (typeof folder !== 'string') return;
      const paths = picked.map((index) => appendToFolder(folder, pageFileName(doc.name, index + 1)));
      const clash = await outputClash(paths, [doc.full_path], steps.identify);
      if (clash) return steps.alert(clash);
      const pages = picked.map((index) => [index]);
      await writeCopies(source, pages, paths, steps.write, (path) => appLogger.info(`Saved extracted page to: ${path}`));
      const done = `Successfully extracted ${picked.length} pages into ${folder}`;
      appLogger.info(done);
      steps.alert(done);
    }
    if (config.deleteAfter && (await steps.confirm(DELETE_QUESTION))) {
      if (picked.length >= source.pageCount) return steps.alert(ALL_PAGES_MESSAGE);
      const rewritten = await source.make('without', picked);
      // Another program's save since the read is never written over.
      const now = await steps.version(doc.full_path).catch(() => null);
      if (!now || !sameVersion(now, read.version)) return steps.alert(changedSinceReadMessage(doc.full_path));
      // The host replaces the file whole: a failed write leaves the original as it was.
      await steps.write(doc.full_path, rewritten);
      steps.alert(UPDATED_MESSAGE);
    }
  } catch (error) {
    console.error('Error during extraction:', error);
    steps.alert(failureNotice(error, FAILURE_MESSAGE));
  } finally {
    // The engine's failures were reported where they surfaced.
    await source?.close().catch(() => {});
    steps.setBusy(false);
  }
}
