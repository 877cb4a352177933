import { FileText, Lock } from 'lucide-react';
import { useState } from 'react';
import type { DocumentRecord } from '../../platform/host';
import { BusyLayer } from '../../shared/BusyLayer';
import { readDocument } from '../../shared/documents';
import { engineWorker } from '../../shared/engineWorker';
import { oneAtATime } from '../../shared/savedCopy';
import { hostCopySteps } from '../../shared/saving';
import { useBusEvent } from '../../shared/useBusEvent';
import { useGuardedEffect } from '../../shared/useGuardedEffect';
import {
  emptyFields,
  isEncryptedFailure,
  loadForMetadata,
  NO_FILE_INFORMATION,
  PASSWORD_NOTICE,
  readFields,
  readFileInformation,
  type FileInformation,
  type MetadataFields,
} from './metadataEngine';
import { runMetadataSave, SAVE_TITLE } from './metadataTool';
import type { MetadataEngines } from './engine';

const metadataWorker = engineWorker<MetadataEngines>('metadata');

const FIELDS: Array<{ key: keyof MetadataFields; label: string; placeholder: string; wide?: boolean; grey?: boolean }> = [
  { key: 'title', label: 'Title', placeholder: 'Document Title' },
  { key: 'author', label: 'Author', placeholder: 'Document Author' },
  { key: 'subject', label: 'Subject', placeholder: 'Document Subject', wide: true },
  { key: 'keywords', label: 'Keywords (comma separated)', placeholder: 'finance, report, 2026...', wide: true },
  { key: 'creator', label: 'Creator', placeholder: 'Document Creator Application', grey: true },
  { key: 'producer', label: 'Producer', placeholder: 'PDF Producer Application', grey: true },
];

const INFO_ROWS: Array<{ key: keyof FileInformation; label: string }> = [
  { key: 'creationDate', label: 'Creation Date' },
  { key: 'modificationDate', label: 'Modification Date' },
  { key: 'fileSize', label: 'File Size' },
];

// One guard for the window's life: a save left going by a tool switch still
// holds it, so the tool opened again cannot start a second one beside it.
const saveMetadata = oneAtATime(runMetadataSave, 'A metadata save is under way; the new request was refused.');

export function MetadataView({ activeDoc }: { activeDoc: DocumentRecord | null }) {
  const [form, setForm] = useState<MetadataFields>(emptyFields);
  const [loaded, setLoaded] = useState<MetadataFields>(emptyFields);
  const [info, setInfo] = useState<FileInformation>(NO_FILE_INFORMATION);
  const [busy, setBusy] = useState(false);
  const [locked, setLocked] = useState(false);
  // "Clear All" also drops the entries the form does not show, until a reset or another load.
  const [cleared, setCleared] = useState(false);

  useGuardedEffect(
    (isCurrent) => {
      if (!activeDoc) return;
      setBusy(true);
      setLocked(false);
      (async () => {
        try {
          const bytes = await readDocument(activeDoc);
          if (!isCurrent()) return;
          const doc = await loadForMetadata(bytes);
          if (!isCurrent()) return;
          const read = readFields(doc);
          setForm(read);
          setLoaded(read);
          setCleared(false);
          // A bad date fails here, after the texts were taken.
          setInfo(readFileInformation(doc, bytes.length));
        } catch (error) {
          if (!isCurrent()) return;
          console.error('Failed to load metadata:', error);
          // An empty form says nothing by itself: say why.
          setLocked(isEncryptedFailure(error));
        } finally {
          if (isCurrent()) setBusy(false);
        }
      })();
      return () => setBusy(false);
    },
    [activeDoc?.full_path],
  );

  useBusEvent('request-clear-metadata', () => {
    setForm(emptyFields());
    setCleared(true);
  });
  useBusEvent('request-reset-metadata', () => {
    setForm(loaded);
    setCleared(false);
  });
  useBusEvent('start-save-metadata', (config) =>
    void saveMetadata(activeDoc, form, config, { ...hostCopySteps(SAVE_TITLE, setBusy), engine: metadataWorker }, undefined, cleared),
  );

  return (
    <div data-testid="metadata-view" className="relative flex h-full min-h-full w-full flex-col bg-surface-dim">
      <div className="mx-auto flex min-h-0 w-full max-w-3xl flex-1 flex-col px-8 py-8">
        <h2 className="text-2xl font-bold text-slate-800">Document Metadata</h2>
        <p className="mt-1 text-sm text-slate-500">View and edit standard PDF properties.</p>
        {locked && (
          <p data-testid="metadata-locked" role="status" className="mt-4 flex items-center gap-2 rounded border border-amber-300 bg-amber-50 px-3 py-2 text-[13px] text-amber-900">
            <Lock size={15} />
            {PASSWORD_NOTICE}
          </p>
        )}
        <div className="mt-6 min-h-0 flex-1 overflow-y-auto rounded-lg border border-line bg-white p-6">
          <h3 className="flex items-center gap-2 text-base font-semibold text-slate-800">
            <FileText size={18} className="text-brand" />
            Standard Properties
          </h3>
          <div className="mt-4 grid grid-cols-1 gap-4 md:grid-cols-2">
            {FIELDS.map(({ key, label, placeholder, wide, grey }) => (
              <label key={key} className={`block ${wide ? 'md:col-span-2' : ''}`}>
                <span className="mb-1 block text-[12px] font-medium text-slate-700">{label}</span>
                <input
                  type="text"
                  data-field={key}
                  value={form[key]}
                  placeholder={placeholder}
                  onChange={(event) => setForm((current) => ({ ...current, [key]: event.target.value }))}
                  className={`h-9 w-full rounded border border-line-strong px-3 text-[13px] text-slate-800 outline-none placeholder:text-slate-400 focus:border-brand ${
                    grey ? 'bg-surface-dim' : 'bg-white'
                  }`}
                />
              </label>
            ))}
          </div>
          <h3 className="mt-8 border-t border-line pt-5 text-base font-semibold text-slate-800">File Information (Read Only)</h3>
          <dl data-testid="metadata-file-info" className="mt-3 grid grid-cols-1 gap-3 md:grid-cols-3">
            {INFO_ROWS.map(({ key, label }) => (
              <div key={key} data-info={key}>
                <dt className="text-[12px] font-medium text-slate-500">{label}</dt>
                <dd className="mt-0.5 text-[13px] text-slate-800">{info[key]}</dd>
              </div>
            ))}
          </dl>
        </div>
      </div>
      {busy && <BusyLayer testId="metadata-busy" text="Processing Metadata..." />}
    </div>
  );
}
