import { Copy, Key, MessageSquare, PenTool, Printer, ShieldCheck, type LucideIcon } from 'lucide-react';
import { useState } from 'react';
import { sendEvent } from '../../shared/events';
import { LabelledField, OptionSection, PanelBody } from '../../shared/toolControls';
import { initialEncryptConfig, recommendsOwnerPassword, type EncryptConfig, type EncryptPermissions } from './encryptTool';

const PERMISSION_ROWS: Array<{ label: string; icon: LucideIcon; flag: keyof EncryptPermissions }> = [
  { label: 'Allow Printing', icon: Printer, flag: 'allowPrinting' },
  { label: 'Allow Modifying', icon: PenTool, flag: 'allowModifying' },
  { label: 'Allow Copying', icon: Copy, flag: 'allowCopying' },
  { label: 'Allow Forms/Annotating', icon: MessageSquare, flag: 'allowAnnotating' },
];

export function EncryptOptions() {
  const [config, setConfig] = useState<EncryptConfig>(initialEncryptConfig);
  const set = (changes: Partial<EncryptConfig>) => setConfig((current) => ({ ...current, ...changes }));
  const toggle = (flag: keyof EncryptPermissions) =>
    setConfig((current) => ({ ...current, permissions: { ...current.permissions, [flag]: !current.permissions[flag] } }));

  return (
    <PanelBody testId="encrypt-options">
      <OptionSection title="Security Passwords" icon={Key} spacing={3}>
        <LabelledField
          type="password"
          label="Open Password"
          placeholder="Require to open PDF (optional)"
          value={config.userPassword}
          onChange={(userPassword) => set({ userPassword })}
        />
        <LabelledField
          type="password"
          label="Permissions Password"
          placeholder="Require to change permissions"
          value={config.ownerPassword}
          onChange={(ownerPassword) => set({ ownerPassword })}
        />
        {recommendsOwnerPassword(config) && (
          <p data-testid="owner-password-hint" className="text-[11px] leading-snug text-orange-600">
            Recommended to set an owner password when restricting permissions.
          </p>
        )}
      </OptionSection>

      <OptionSection title="Document Permissions" icon={ShieldCheck} spacing={1.5} headingGap>
        {PERMISSION_ROWS.map(({ label, icon: Icon, flag }) => {
          const allowed = config.permissions[flag];
          return (
            <label
              key={flag}
              data-permission={flag}
              className="flex cursor-pointer items-center justify-between rounded border border-line bg-white px-3 py-2 text-[13px] text-slate-700 hover:bg-surface"
            >
              <span className="flex items-center gap-2">
                <Icon size={15} className={allowed ? 'text-green-600' : 'text-red-500'} />
                {label}
              </span>
              <input type="checkbox" checked={allowed} onChange={() => toggle(flag)} className="h-4 w-4 accent-brand" />
            </label>
          );
        })}
      </OptionSection>

      <button
        type="button"
        onClick={() => sendEvent('start-encrypt-pdf', config)}
        className="flex h-9 w-full items-center justify-center gap-2 rounded bg-brand text-[13px] font-medium text-white hover:bg-brand-hover"
      >
        <ShieldCheck size={15} />
        Encrypt &amp; Save
      </button>
    </PanelBody>
  );
}
