import { Info } from 'lucide-react';
import { appWindow } from '../../platform/host';
import { DialogButton, DialogFooter, DialogHeader, DialogTitle, Overlay } from '../../shared/Overlay';

// Closing the main window ends the program. The request is not waited for; a
// refused one leaves the window and this dialog as they are.
const exitApplication = () => void appWindow.close().catch(() => undefined);

export function ExitDialog({ onCancel }: { onCancel: () => void }) {
  return (
    <Overlay veil="bg-black/20" label="Exit Application">
      <div className="w-full max-w-[384px] overflow-hidden rounded-lg border border-line-strong bg-white">
        <DialogHeader onClose={onCancel} className="border-b border-line-soft">
          <DialogTitle>Exit Application</DialogTitle>
        </DialogHeader>
        <div className="flex flex-col items-center px-6 py-6 text-center">
          <Info size={44} strokeWidth={1.5} className="mb-3 text-brand" />
          <p className="text-[14px] font-medium text-slate-800">Are you sure you want to exit?</p>
          <p className="mt-1 text-[12px] text-slate-500">Any unsaved changes to your documents will be lost.</p>
        </div>
        <DialogFooter>
          <DialogButton onClick={onCancel}>Cancel</DialogButton>
          <button type="button" onClick={exitApplication} className="h-8 rounded bg-red-600 px-4 text-[13px] font-medium text-white hover:bg-red-700">
            Exit
          </button>
        </DialogFooter>
      </div>
    </Overlay>
  );
}
