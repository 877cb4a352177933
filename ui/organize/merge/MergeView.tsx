import { FilePlus, Trash2 } from 'lucide-react';
import type { DragEvent } from 'react';
import { openDialog, type DocumentRecord } from '../../platform/host';
import { PDF_FILTERS, recordsForNewPaths } from '../../shared/fileRecords';
import { useHeldState } from '../../shared/heldState';
import type { Setter } from '../../shared/workspaceInputs';
import { usePreparedWorker } from '../../shared/usePreparedWorker';
import { prepareMergeWorker } from './mergeDocuments';
import { removeFromQueue } from './removal';
import { dragSource, moveItem } from '../../shared/reorder';

export interface MergeViewProps {
  mergeQueue: DocumentRecord[];
  setMergeQueue: Setter<DocumentRecord[]>;
  isMerging: boolean;
}

type DisplayMode = 'list' | 'grid';

/** Drag handlers of one item; rows and cards share them. */
interface ItemDrag {
  draggable: true;
  onDragStart: (event: DragEvent) => void;
  onDragOver: (event: DragEvent) => void;
  onDrop: (event: DragEvent) => void;
  onDragEnd: () => void;
}

function useQueueDrag(setMergeQueue: Setter<DocumentRecord[]>) {
  const [dragIndex, setDragIndex] = useHeldState<number | null>('merge.dragIndex', null);
  const dragProps = (index: number): ItemDrag => ({
    draggable: true,
    onDragStart: (event) => {
      setDragIndex(index);
      event.dataTransfer.effectAllowed = 'move';
      event.dataTransfer.setData('text/plain', String(index));
    },
    onDragOver: (event) => {
      event.preventDefault();
      event.dataTransfer.dropEffect = 'move';
    },
    onDrop: (event) => {
      event.preventDefault();
      const from = dragSource(event.dataTransfer.getData('text/plain'), dragIndex);
      setMergeQueue((queue) => moveItem(queue, from, index));
      setDragIndex(null);
    },
    onDragEnd: () => setDragIndex(null),
  });
  return { dragIndex, dragProps };
}

function RemoveButton({ onClick, title, className }: { onClick: () => void; title?: string; className: string }) {
  return (
    <button
      type="button"
      title={title}
      aria-label="Remove"
      onClick={onClick}
      className={`rounded p-1 text-slate-400 opacity-0 hover:bg-red-100 hover:text-brand group-hover:opacity-100 ${className}`}
    >
      <Trash2 size={15} />
    </button>
  );
}

const headCell = 'px-3 py-2 text-left text-[11px] font-semibold uppercase tracking-wider text-slate-500';

export function MergeView({ mergeQueue, setMergeQueue, isMerging }: MergeViewProps) {
  const [mode, setMode] = useHeldState<DisplayMode>('merge.mode', 'list');
  const { dragIndex, dragProps } = useQueueDrag(setMergeQueue);
  usePreparedWorker(prepareMergeWorker);

  const browseFiles = async () => {
    const known = mergeQueue;
    let answer: string[] | null;
    try {
      answer = await openDialog({ multiple: true, filters: PDF_FILTERS });
    } catch (error) {
      console.error('Failed to open dialog', error);
      return;
    }
    if (!Array.isArray(answer)) return;
    const made = await recordsForNewPaths(answer, known);
    if (made.length > 0) setMergeQueue((queue) => [...queue, ...made]);
  };

  const remove = (record: DocumentRecord) => void removeFromQueue(record, setMergeQueue);

  const modeButton = (value: DisplayMode, caption: string) => (
    <button
      type="button"
      aria-pressed={mode === value}
      onClick={() => setMode(value)}
      className={`px-3 py-1 text-[12px] font-medium ${mode === value ? 'bg-brand text-white' : 'bg-white text-slate-600 hover:bg-slate-50'}`}
    >
      {caption}
    </button>
  );

  return (
    <div data-testid="merge-view" className="relative flex min-h-full flex-col bg-surface-dim p-6">
      <div className="mb-5 flex items-start justify-between gap-4">
        <div>
          <h2 className="text-lg font-semibold text-slate-800">Merge Files</h2>
          <p className="mt-0.5 text-[13px] text-slate-500">Add PDF files, reorder them, and merge into a single document.</p>
        </div>
        <div className="flex shrink-0 items-center gap-3">
          <div className="flex overflow-hidden rounded border border-line-strong">
            {modeButton('list', 'List')}
            {modeButton('grid', 'Grid')}
          </div>
          <button
            type="button"
            onClick={browseFiles}
            className="flex h-8 items-center gap-2 rounded border border-line-strong bg-white px-3 text-[13px] font-medium text-slate-700 hover:bg-slate-50"
          >
            <FilePlus size={16} className="text-brand" />
            Browse Files
          </button>
        </div>
      </div>

      {mergeQueue.length === 0 ? (
        <div data-testid="merge-empty" className="flex flex-1 flex-col items-center justify-center rounded-md border-2 border-dashed border-line-strong py-16 text-center">
          <FilePlus size={64} strokeWidth={1.25} className="mb-4 text-slate-300" />
          <h3 className="text-base font-semibold text-slate-600">No Files Added</h3>
          <p className="mt-1 text-[13px] text-slate-500">Click "Add Files" above to select PDFs from your computer.</p>
        </div>
      ) : mode === 'list' ? (
        <div className="overflow-hidden rounded-md border border-box-edge bg-white">
          <table data-testid="merge-list" className="w-full table-fixed border-collapse text-[13px]">
            <thead className="bg-row-tint">
              <tr>
                <th className={`${headCell} w-12`}>#</th>
                <th className={headCell}>File Name</th>
                <th className={`${headCell} w-28`}>Size</th>
                <th className={`${headCell} w-12`} />
              </tr>
            </thead>
            <tbody>
              {mergeQueue.map((record, index) => (
                <tr
                  key={`${record.full_path}#${index}`}
                  data-testid="merge-item"
                  {...dragProps(index)}
                  className={`group cursor-grab border-t border-row-rule hover:bg-red-50 ${dragIndex === index ? 'opacity-50' : ''}`}
                >
                  <td className="px-3 py-2 text-slate-500">{index + 1}</td>
                  <td className="px-3 py-2">
                    <div className="flex min-w-0 items-center gap-2">
                      <img src="./pdf.svg" alt="PDF Icon" draggable={false} className="h-5 w-5 shrink-0" />
                      <span className="truncate text-slate-800" title={record.full_path}>
                        {record.name}
                      </span>
                    </div>
                  </td>
                  <td className="whitespace-nowrap px-3 py-2 text-slate-600">{record.size}</td>
                  <td className="px-2 py-1 text-right">
                    <RemoveButton title="Remove" onClick={() => remove(record)} className="" />
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      ) : (
        <div data-testid="merge-grid" className="grid grid-cols-2 gap-4 md:grid-cols-3 lg:grid-cols-4">
          {mergeQueue.map((record, index) => (
            <div
              key={`${record.full_path}#${index}`}
              data-testid="merge-item"
              {...dragProps(index)}
              className={`group relative flex cursor-grab flex-col items-center rounded-md border-2 bg-white px-3 pb-3 pt-8 ${
                dragIndex === index ? 'border-dashed border-slate-400 opacity-50' : 'border-transparent hover:border-brand'
              }`}
            >
              <span className="absolute left-2 top-2 flex h-6 w-6 items-center justify-center rounded-full bg-brand text-[11px] font-semibold text-white">
                {index + 1}
              </span>
              <RemoveButton onClick={() => remove(record)} className="absolute right-1.5 top-1.5" />
              <img src="./pdf.svg" alt="PDF Icon" draggable={false} className="mb-2 h-14 w-14" />
              <span className="line-clamp-2 w-full break-words text-center text-[12px] text-slate-700" title={record.full_path}>
                {record.name}
              </span>
            </div>
          ))}
        </div>
      )}

      {isMerging && (
        <div data-testid="merge-busy" className="absolute inset-0 z-10 flex flex-col items-center justify-center bg-white/80">
          <span className="mb-4 h-10 w-10 animate-spin rounded-full border-4 border-brand/25 border-t-brand" />
          <p className="text-[15px] font-semibold text-slate-700">Merging PDFs...</p>
          <p className="mt-1 text-[13px] text-slate-500">This may take a few moments depending on file size.</p>
        </div>
      )}
    </div>
  );
}
