import type { ReactNode } from 'react';
import { fileMetadata, openDialog, scanFolderForPdfs, type DocumentRecord } from '../platform/host';
import { importDateText } from './dates';
import { DialogButton, DialogFooter, DialogHeader, DialogTitle, Overlay } from '../shared/Overlay';
import { importRecords } from './importRecords';
import { pickedPaths } from './records';
import type { Setter } from '../shared/workspaceInputs';

export interface ImportDialogProps {
  onClose: () => void;
  importedDocs: DocumentRecord[];
  setImportedDocs: Setter<DocumentRecord[]>;
  setLockedQueue: Setter<DocumentRecord[]>;
}

const PDF_FILTER = [{ name: 'PDF', extensions: ['pdf'] }];

const headerCell = 'sticky top-0 bg-table-head px-3 py-2 text-left text-[11px] font-semibold uppercase tracking-wider text-slate-500';

/** A button that picks what to import: the first in red, the other plain. */
function PickButton({ icon, primary = false, onClick, children }: { icon: string; primary?: boolean; onClick: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      onClick={onClick}
      className={`flex h-9 items-center gap-2 rounded px-4 text-[13px] font-medium ${
        primary ? 'bg-brand text-white hover:bg-brand-hover' : 'border border-line-dark bg-white text-slate-700 hover:bg-surface'
      }`}
    >
      <img src={icon} alt="" draggable={false} className="h-4 w-4" />
      {children}
    </button>
  );
}

export function ImportDialog({ onClose, importedDocs, setImportedDocs, setLockedQueue }: ImportDialogProps) {
  const sinks = { setImportedDocs, setLockedQueue };

  const runImport = (describe: () => Promise<DocumentRecord[] | null>) => importRecords(describe, sinks);

  const importFiles = () =>
    runImport(async () => {
      const paths = pickedPaths(await openDialog({ multiple: true, filters: PDF_FILTER }));
      return paths.length > 0 ? fileMetadata(paths) : null;
    });

  const importFolder = () =>
    runImport(async () => {
      const folder = await openDialog({ directory: true, multiple: false });
      return typeof folder === 'string' && folder !== '' ? scanFolderForPdfs(folder) : null;
    });

  return (
    <Overlay veil="bg-black/20" label="Import Documents">
      <div className="flex h-full max-h-[500px] w-full max-w-[768px] flex-col overflow-hidden rounded-md border border-line-dark bg-surface-dim">
        <DialogHeader onClose={onClose} className="border-b border-dialog-rule">
          <DialogTitle>Import Documents</DialogTitle>
        </DialogHeader>

        <div className="flex gap-2 px-4 py-3">
          <PickButton icon="./pdf.svg" primary onClick={importFiles}>
            Import File
          </PickButton>
          <PickButton icon="./folder.svg" onClick={importFolder}>
            Import Folder
          </PickButton>
        </div>

        <div className="mx-4 min-h-0 flex-1 overflow-auto rounded border border-dialog-rule bg-white">
          <table data-testid="import-table" className="w-full table-fixed border-collapse text-[13px]">
            <thead>
              <tr>
                <th className={`${headerCell} w-[40%]`}>File Name</th>
                <th className={`${headerCell} w-[14%]`}>Size</th>
                <th className={`${headerCell} w-[18%]`}>Date Added</th>
                <th className={headerCell}>Location</th>
              </tr>
            </thead>
            <tbody>
              {importedDocs.length === 0 ? (
                <tr>
                  <td colSpan={4} className="px-3 py-10 text-center text-slate-400">
                    No files imported yet.
                  </td>
                </tr>
              ) : (
                importedDocs.map((doc, index) => (
                  <tr key={`${doc.full_path}#${index}`} className="border-t border-row-rule hover:bg-row-tint">
                    <td className="px-3 py-2">
                      <div className="flex min-w-0 items-center gap-2">
                        <img src="./pdf.svg" alt="" draggable={false} className="h-4 w-4 shrink-0" />
                        <span className="truncate text-slate-800" title={doc.name}>
                          {doc.name}
                        </span>
                      </div>
                    </td>
                    <td className="whitespace-nowrap px-3 py-2 text-slate-600">{doc.size}</td>
                    <td className="whitespace-nowrap px-3 py-2 text-slate-600">{importDateText(doc.date)}</td>
                    <td className="px-3 py-2 text-slate-500">
                      <span className="block max-w-[150px] truncate" title={doc.path}>
                        {doc.path}
                      </span>
                    </td>
                  </tr>
                ))
              )}
            </tbody>
          </table>
        </div>

        <DialogFooter look="bare">
          <DialogButton look="bare" onClick={onClose}>
            Done
          </DialogButton>
        </DialogFooter>
      </div>
    </Overlay>
  );
}
