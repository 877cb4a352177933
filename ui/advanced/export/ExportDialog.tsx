import { FileOutput, FolderOpen, Loader2 } from 'lucide-react';
import { useEffect, useState, type ReactNode } from 'react';
import { makeFolder, openDialog, pathExists, readFile, saveDialog, type DocumentRecord } from '../../platform/host';
import { hostSteps } from '../../shared/saving';
import { documentsFolder } from '../../shared/folders';
import { appLogger } from '../../shared/logger';
import { pageFilesWorker } from '../../shared/pageFilesCall';
import { keptPassword } from '../../shared/pdfjs';
import { DialogButton, DialogFooter, DialogHeader, DialogTitle, Overlay } from '../../shared/Overlay';
import {
  browseRequest,
  documentDestination,
  EXPORTING,
  FORMATS,
  initialDestination,
  QUALITIES,
  runExport,
  type ExportFormat,
  type ExportQuality,
  type ExportStatus,
} from './exportTool';

export interface ExportDialogProps {
  onClose: () => void;
  activeDoc: DocumentRecord | null;
  /** Whether the document has edits that the file does not hold. */
  hasEdits?: (fullPath: string) => boolean;
}

const STATUS_LOOK: Record<ExportStatus['kind'], string> = {
  success: 'border-green-200 bg-green-50 text-green-700',
  error: 'border-red-200 bg-red-50 text-red-700',
  info: 'border-line bg-surface-dim text-slate-600',
};

const fieldClass =
  'h-9 w-full rounded border border-line-strong bg-white px-2.5 text-[13px] text-slate-800 outline-none focus:border-brand';

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="block">
      <span className="mb-1.5 block text-[12px] font-medium text-slate-700">{label}</span>
      {children}
    </label>
  );
}

function ExportForm({ onClose, activeDoc, documents, hasEdits }: ExportDialogProps & { documents: string }) {
  const [format, setFormat] = useState<ExportFormat>('PDF');
  const [quality, setQuality] = useState<ExportQuality>('Standard (Recommended)');
  const [destination, setDestination] = useState(() => documentDestination(activeDoc, documents) ?? initialDestination(documents));
  const [busy, setBusy] = useState(false);
  const [status, setStatus] = useState<ExportStatus | null>(null);

  useEffect(() => {
    const brought = documentDestination(activeDoc, documents);
    if (brought !== null) setDestination(brought);
  }, [activeDoc, documents]);

  const browse = async () => {
    try {
      const { dialog, options } = browseRequest(format, destination, activeDoc);
      const chosen = dialog === 'save' ? await saveDialog(options) : await openDialog(options);
      if (typeof chosen === 'string' && chosen !== '') setDestination(chosen);
    } catch (error) {
      console.error('Failed to open browse dialog', error);
    }
  };

  const exportNow = async () => {
    const outcome = await runExport(
      activeDoc,
      { format, quality, destination },
      {
        ...hostSteps(),
        read: readFile,
        exists: pathExists,
        makeFolder,
        hasEdits,
        log: appLogger.info,
        progress: (message) => setStatus({ kind: 'info', message }),
        engine: pageFilesWorker,
        password: keptPassword,
      },
      () => {
        setBusy(true);
        setStatus({ kind: 'info', message: EXPORTING });
      },
    );
    setStatus(outcome);
    setBusy(false);
  };

  return (
    <div className="w-full max-w-[512px] overflow-hidden rounded-md border border-line-dark bg-white shadow-xl">
      <DialogHeader onClose={onClose} className="border-b border-line bg-white">
        <DialogTitle>Export Document</DialogTitle>
      </DialogHeader>

      <div className="space-y-4 bg-white px-5 py-5">
        <Field label="Export Format">
          <select data-testid="export-format" value={format} onChange={(e) => setFormat(e.target.value as ExportFormat)} className={fieldClass}>
            {FORMATS.map(({ value, label }) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        </Field>
        <Field label="Quality Options">
          <select data-testid="export-quality" value={quality} onChange={(e) => setQuality(e.target.value as ExportQuality)} className={fieldClass}>
            {QUALITIES.map(({ value }) => (
              <option key={value} value={value}>
                {value}
              </option>
            ))}
          </select>
        </Field>
        <div>
          <span className="mb-1.5 block text-[12px] font-medium text-slate-700">Export Destination</span>
          <div className="flex gap-2">
            <input
              data-testid="export-destination"
              aria-label="Export Destination"
              value={destination}
              onChange={(e) => setDestination(e.target.value)}
              className={fieldClass}
            />
            <button
              type="button"
              title="Browse destination folder"
              onClick={() => void browse()}
              className="flex h-9 w-10 shrink-0 items-center justify-center rounded border border-line-strong bg-white text-slate-600 hover:bg-surface"
            >
              <FolderOpen size={16} />
            </button>
          </div>
        </div>
        {status && (
          <div data-testid="export-status" data-kind={status.kind} className={`rounded border px-3 py-2 text-[12px] ${STATUS_LOOK[status.kind]}`}>
            {status.message}
          </div>
        )}
      </div>

      <DialogFooter look="dim">
        <DialogButton look="dim" onClick={onClose} disabled={busy}>
          Cancel
        </DialogButton>
        <button
          type="button"
          onClick={() => void exportNow()}
          disabled={busy}
          className="flex h-8 items-center gap-2 rounded bg-brand px-4 text-[13px] font-medium text-white hover:bg-brand-hover disabled:cursor-not-allowed disabled:opacity-70"
        >
          {busy ? <Loader2 size={14} className="animate-spin" /> : <FileOutput size={14} />}
          {busy ? 'Exporting...' : 'Export Now'}
        </button>
      </DialogFooter>
    </div>
  );
}

/** The export dialog; its fields wait for the documents folder, a host answer of moments. */
export function ExportDialog({ onClose, activeDoc, hasEdits }: ExportDialogProps) {
  const [documents, setDocuments] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    documentsFolder().then(
      (folder) => current && setDocuments(folder),
      (error) => {
        console.error('Failed to find the documents folder', error);
        if (current) setDocuments('');
      },
    );
    return () => void (current = false);
  }, []);

  return (
    <Overlay veil="bg-black/20" label="Export Document">
      {documents !== null && <ExportForm onClose={onClose} activeDoc={activeDoc} documents={documents} hasEdits={hasEdits} />}
    </Overlay>
  );
}
