import { FileX } from 'lucide-react';
import type { DocumentRecord } from '../platform/host';

/** What a tool's place shows for an active document that did not open: nothing to start on. */
export function DocumentFailed({ doc }: { doc: DocumentRecord }) {
  return (
    <div data-testid="document-failed" className="flex h-full min-h-full w-full flex-col items-center justify-center bg-surface-dim text-center">
      <FileX size={96} strokeWidth={1} className="mb-5 text-slate-300" />
      <h2 className="text-lg font-semibold text-slate-600">Document Could Not Be Opened</h2>
      <p className="mt-1 max-w-md text-sm text-slate-500">
        <span className="font-semibold">{doc.name}</span> is damaged or is not a PDF file. Import another file to work on.
      </p>
    </div>
  );
}
