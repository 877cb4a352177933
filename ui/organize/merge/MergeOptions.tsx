import { Maximize, Merge, SlidersHorizontal, type LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import { sendEvent } from '../../shared/events';
import { useHeldState } from '../../shared/heldState';
import { ORIGINAL_SIZES, PAGE_SIZE_CHOICES, type MergeConfig } from './mergeEngine';

/** The panel's values when the window opens; they last for its life. */
export const INITIAL_PANEL_CONFIG: MergeConfig = {
  addBookmarks: true,
  addBlankPages: false,
  discardOriginals: false,
  normalizeSize: ORIGINAL_SIZES,
};

const SWITCHES: Array<[key: 'addBookmarks' | 'addBlankPages' | 'discardOriginals', caption: string]> = [
  ['addBookmarks', 'Add bookmarks for each file'],
  ['addBlankPages', 'Add blank pages (even padding)'],
  ['discardOriginals', 'Discard original files after merge'],
];

function Box({ icon: Icon, title, children }: { icon: LucideIcon; title: string; children: ReactNode }) {
  return (
    <section className="rounded-md border border-box-edge bg-white p-3">
      <h4 className="mb-2 flex items-center gap-1.5 text-[12px] font-semibold text-slate-700">
        <Icon size={14} className="text-brand" />
        {title}
      </h4>
      {children}
    </section>
  );
}

export function MergeOptions() {
  const [config, setConfig] = useHeldState<MergeConfig>('merge.config', INITIAL_PANEL_CONFIG);
  const change = (patch: Partial<MergeConfig>) => setConfig((current) => ({ ...current, ...patch }));

  return (
    <div data-testid="merge-options" className="flex flex-col gap-3 px-4 pb-4">
      <Box icon={SlidersHorizontal} title="Output Settings">
        {SWITCHES.map(([key, caption]) => (
          <label key={key} className="flex cursor-pointer items-center gap-2 py-1 text-[12px] text-slate-700">
            <input
              type="checkbox"
              checked={config[key]}
              onChange={(event) => change({ [key]: event.target.checked })}
              className="h-3.5 w-3.5 accent-brand"
            />
            {caption}
          </label>
        ))}
      </Box>
      <Box icon={Maximize} title="Normalize Page Size">
        <select
          aria-label="Normalize Page Size"
          value={config.normalizeSize}
          onChange={(event) => change({ normalizeSize: event.target.value })}
          className="w-full rounded border border-line-strong bg-white px-2 py-1.5 text-[12px] text-slate-700"
        >
          {PAGE_SIZE_CHOICES.map((choice) => (
            <option key={choice} value={choice}>
              {choice}
            </option>
          ))}
        </select>
      </Box>
      <button
        type="button"
        onClick={() => sendEvent('start-merge', { ...config })}
        className="flex h-9 items-center justify-center gap-2 rounded bg-brand text-[13px] font-medium text-white hover:bg-brand-deep"
      >
        <Merge size={16} />
        Start Merge
      </button>
    </div>
  );
}
