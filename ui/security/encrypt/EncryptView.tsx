import { Loader2, Lock, ShieldCheck } from 'lucide-react';
import { useMemo, useState } from 'react';
import type { DocumentRecord } from '../../platform/host';
import { readDocument } from '../../shared/documents';
import { hostCopySteps } from '../../shared/saving';
import { useBusEvent } from '../../shared/useBusEvent';
import { useGuardedEffect } from '../../shared/useGuardedEffect';
import { oneRunAtATime, SAVE_TITLE, type EncryptEngines } from './encryptTool';
import { handOver } from '../../shared/engineCalls';
import { engineWorker } from '../../shared/engineWorker';

const encryptWorker = engineWorker<EncryptEngines>('encrypt');

function ProtectedCard() {
  return (
    <>
      <Lock size={72} strokeWidth={1.5} className="mb-5 text-orange-500" />
      <h3 className="text-xl font-semibold text-slate-800">Document is Already Protected</h3>
      <p className="mt-2 max-w-md text-sm text-slate-500">
        This document is already encrypted. Modifying encryption settings on an already secured file is not supported.
      </p>
    </>
  );
}

function StatusRow({ name }: { name: string }) {
  return (
    <div className="flex items-center justify-between px-4 py-2.5 text-[13px]">
      <span className="flex items-center gap-2 text-slate-700">
        <Lock size={14} className="text-slate-400" />
        {name}
      </span>
      <span className="text-slate-500">Not Set</span>
    </div>
  );
}

function UnprotectedCard() {
  return (
    <>
      <ShieldCheck size={72} strokeWidth={1.5} className="mb-5 text-green-600" />
      <h3 className="text-xl font-semibold text-slate-800">Document is Unprotected</h3>
      <p className="mt-2 max-w-md text-sm text-slate-500">
        This document currently has no security restrictions. Anyone can open, edit, print, and copy from this file. Use
        the panel on the right to apply AES-256 encryption.
      </p>
      <div data-testid="encrypt-status-table" className="mt-6 w-full max-w-sm divide-y divide-line rounded border border-line text-left">
        <div className="bg-surface px-4 py-2 text-[11px] font-semibold uppercase tracking-wider text-slate-500">Current Status</div>
        <StatusRow name="Document Open Password" />
        <StatusRow name="Permissions Password" />
      </div>
    </>
  );
}

export function EncryptView({ activeDoc }: { activeDoc: DocumentRecord | null }) {
  const [busy, setBusy] = useState(false);
  const [alreadyProtected, setAlreadyProtected] = useState(false);

  // The flag describes the source file; an unreadable or damaged file leaves it as it was.
  useGuardedEffect(
    (isCurrent) => {
      if (!activeDoc) return;
      readDocument(activeDoc)
        .then((bytes) => encryptWorker('isProtected', [bytes], {}, handOver(bytes)))
        .then(
          (result) => isCurrent() && result !== undefined && setAlreadyProtected(result),
          () => {},
        );
    },
    [activeDoc],
  );

  const start = useMemo(
    () =>
      oneRunAtATime({
        ...hostCopySteps(SAVE_TITLE, setBusy),
        engine: encryptWorker,
      }),
    [],
  );
  useBusEvent('start-encrypt-pdf', (config) => void start(activeDoc, config));

  return (
    <div data-testid="encrypt-view" className="relative flex h-full min-h-full w-full flex-col bg-surface-dim">
      <div className="mx-auto flex w-full max-w-3xl flex-1 flex-col px-8 py-8">
        <h2 className="text-2xl font-bold text-slate-800">Security &amp; Encryption</h2>
        <p className="mt-1 text-sm text-slate-500">Protect your PDF with passwords and restrict permissions.</p>
        <div
          data-testid="encrypt-status"
          data-protected={alreadyProtected}
          className="mt-6 flex flex-1 flex-col items-center justify-center rounded-lg border border-line bg-white p-8 text-center"
        >
          {alreadyProtected ? <ProtectedCard /> : <UnprotectedCard />}
        </div>
      </div>
      {busy && (
        <div data-testid="encrypt-busy" className="absolute inset-0 z-10 flex flex-col items-center justify-center bg-white/80 backdrop-blur-[2px]">
          <Loader2 size={40} className="animate-spin text-brand" />
          <p className="mt-3 text-sm font-medium text-slate-700">Encrypting Document...</p>
        </div>
      )}
    </div>
  );
}
