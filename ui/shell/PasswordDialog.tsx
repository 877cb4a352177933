import { CircleAlert, Lock } from 'lucide-react';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import type { DocumentRecord } from '../platform/host';
import { DialogButton, DialogFooter, DialogHeader, Overlay } from '../shared/Overlay';
import { checkPassword, EMPTY_PASSWORD } from './unlock';
import { rememberPassword, unlockSteps } from './unlockSteps';

export interface PasswordDialogProps {
  file: DocumentRecord;
  onSuccess: (file: DocumentRecord) => void;
  onCancel: () => void;
}

// The password lives in this state for the check; an accepted one is kept for the document's readers only.
export function PasswordDialog({ file, onSuccess, onCancel }: PasswordDialogProps) {
  const [password, setPassword] = useState('');
  const [message, setMessage] = useState('');
  const [checking, setChecking] = useState(false);
  const field = useRef<HTMLInputElement>(null);

  // The typed text stays when the dialog moves to the next file, selected, so
  // typing replaces it while Enter still submits it as it is.
  useEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, [file.full_path]);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (checking) return;
    if (password.trim() === '') {
      setMessage(EMPTY_PASSWORD);
      return;
    }
    setChecking(true);
    setMessage('');
    // The record is fixed now: a skip during the check still lets it finish for this file.
    const checked = file;
    const failure = await checkPassword(checked, password, unlockSteps, rememberPassword);
    if (failure === null) onSuccess(checked);
    else setMessage(failure);
    setChecking(false);
  };

  return (
    <Overlay veil="bg-black/40 backdrop-blur-[2px]" label="Password Required">
      <form onSubmit={submit} className="w-full max-w-[384px] overflow-hidden rounded-lg border border-line-strong bg-white">
        <DialogHeader onClose={onCancel} className="border-b border-line-soft">
          <h2 className="flex items-center gap-2 text-[14px] font-semibold text-slate-800">
            <Lock size={16} className="text-brand" />
            Password Required
          </h2>
        </DialogHeader>
        <div className="px-4 py-4">
          <p className="mb-3 break-words text-[13px] leading-5 text-slate-600">
            The file <strong className="font-semibold text-slate-800">{file.name}</strong> is encrypted. Please enter the password to unlock it.
          </p>
          <input
            ref={field}
            type="password"
            autoFocus
            value={password}
            onChange={(event) => setPassword(event.target.value)}
            placeholder="Enter password..."
            className="h-9 w-full rounded border border-line-dark px-3 text-[13px] text-slate-800 outline-none focus:border-accent"
          />
          {message !== '' && (
            <p role="alert" className="mt-2 flex items-center gap-1.5 text-[12px] text-red-600">
              <CircleAlert size={14} className="shrink-0" />
              {message}
            </p>
          )}
        </div>
        <DialogFooter>
          <DialogButton disabled={checking} onClick={onCancel}>
            Skip File
          </DialogButton>
          <button
            type="submit"
            disabled={checking}
            className="flex h-8 min-w-[76px] items-center justify-center rounded bg-accent px-4 text-[13px] font-medium text-white hover:bg-accent-hover disabled:opacity-60"
          >
            {checking ? <span aria-label="Checking" className="h-4 w-4 animate-spin rounded-full border-2 border-white/40 border-t-white" /> : 'Unlock'}
          </button>
        </DialogFooter>
      </form>
    </Overlay>
  );
}
