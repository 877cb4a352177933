// The names a batch run writes under. Each file's outputs are named before its
// first write: its stem, or the stem with " (2)", " (3)" and so on where an
// output of the same run or a file already in the folder holds one of the
// names. So no output replaces an existing file or another output of the run.
import { suggestName } from '../../shared/names';
import { BATCH_PDF_SUFFIXES, batchOutputPath, type BatchAction } from './batchEngine';

/** The output names of a file whose stem is `stem`: one PDF (Report_encrypted.pdf), or one picture per page (Report_page2.png). */
export type OutputsOf = (stem: string) => string[];

export const pdfOutputs =
  (action: Exclude<BatchAction, 'Render'>): OutputsOf =>
  (stem) => [stem + BATCH_PDF_SUFFIXES[action]];

export const pageOutputs =
  (pageCount: number): OutputsOf =>
  (stem) => Array.from({ length: pageCount }, (_, i) => `${stem}_page${i + 1}.png`);

/** The name outputs start with: Report.PDF gives Report, and "Report (2)" on the second try. */
export const batchStem = (name: string, attempt = 1) => suggestName(name, attempt === 1 ? '' : ` (${attempt})`);

export interface ClaimedOutputs {
  names: string[];
  /** The names first thought of, when some were taken and others given instead. */
  taken?: string[];
}

/**
 * A run's name keeper for `folder`: `claim` answers the names a file's outputs
 * are written under, never one claimed before in the run nor one the folder
 * holds (`exists` is asked of the host).
 */
export function outputNamer(folder: string, exists: (path: string) => Promise<boolean>) {
  const claimed = new Set<string>();
  const free = async (names: string[]) => {
    if (names.some((name) => claimed.has(name))) return false;
    const found = await Promise.all(names.map((name) => exists(batchOutputPath(folder, name))));
    return !found.includes(true);
  };
  return async function claim(fileName: string, outputsOf: OutputsOf): Promise<ClaimedOutputs> {
    const first = outputsOf(batchStem(fileName, 1));
    for (let attempt = 1; ; attempt++) {
      const names = attempt === 1 ? first : outputsOf(batchStem(fileName, attempt));
      if (!(await free(names))) continue;
      for (const name of names) claimed.add(name);
      return attempt === 1 ? { names } : { names, taken: first };
    }
  };
}

export type ClaimOutputs = ReturnType<typeof outputNamer>;
