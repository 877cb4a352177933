// The Encrypt tool's work, apart from its screens: the settings record, the
// protection check, and one run from the save dialog to the written file.
// Host calls come in as `EncryptRunSteps`, so the run is testable in Node.
import { PDFDocument } from 'pdf-lib';
import type { DocumentRecord } from '../../platform/host';
import { suggestName } from '../../shared/names';
import { encryptDocument } from './encryptPdf';
import type { EncryptPdfOptions } from './types';
import { failureNotice, failureText } from '../../shared/errors';
import { oneAtATime } from '../../shared/runs';
import { handOver, type ByArgs, type EngineCall } from '../../shared/engineCalls';
import { loadPdf } from '../../shared/pdfLoad';
import type { HostSteps, SaveCopySteps } from '../../shared/savedCopy';
import { hasObjectStreams } from '../../shared/compactSave';

export interface EncryptPermissions {
  allowPrinting: boolean;
  allowModifying: boolean;
  allowCopying: boolean;
  allowAnnotating: boolean;
}

export interface EncryptConfig {
  userPassword: string;
  ownerPassword: string;
  permissions: EncryptPermissions;
}

declare module '../../shared/events' {
  interface BusEvents {
    'start-encrypt-pdf': EncryptConfig;
  }
}

export const initialEncryptConfig = (): EncryptConfig => ({
  userPassword: '',
  ownerPassword: '',
  permissions: { allowPrinting: true, allowModifying: true, allowCopying: true, allowAnnotating: true },
});

export const SAVE_TITLE = 'Save Encrypted PDF';
export const OUTPUT_SUFFIX = '_secured.pdf';
export const NO_PASSWORD_MESSAGE = 'Please set at least one password (Open or Permissions).';
export const SUCCESS_MESSAGE = 'Document encrypted successfully!';
export const FAILURE_MESSAGE = 'Failed to encrypt document.';
const PRODUCER = 'Brannock';

/** Restricting without a permissions password leaves the restriction easy to lift. */
export const recommendsOwnerPassword = ({ ownerPassword, permissions }: EncryptConfig) =>
  ownerPassword === '' && Object.values(permissions).some((allowed) => !allowed);

/**
 * What the engine is asked for: AES-256 and the four flags; the other four
 * permissions stay granted. An empty permissions password is left out, so
 * the engine takes the open password for it.
 */
export function engineOptions({ ownerPassword, permissions }: EncryptConfig): EncryptPdfOptions {
  return {
    ...(ownerPassword !== '' && { ownerPassword }),
    allowPrinting: permissions.allowPrinting,
    allowModifying: permissions.allowModifying,
    allowCopying: permissions.allowCopying,
    allowAnnotating: permissions.allowAnnotating,
    algorithm: 'AES-256',
  };
}


/**
 * Whether the writing library refuses these bytes as encrypted: true when it
 * does, false when they load, undefined when they fail for another reason
 * (the caller then keeps what it knew).
 */
export async function isProtected(bytes: Uint8Array): Promise<boolean | undefined> {
  try {
    await PDFDocument.load(bytes);
    return false;
  } catch (error) {
    return failureText(error).toLowerCase().includes('encrypted') ? true : undefined;
  }
}

/** The document with our credit, encrypted as the settings say: parsed once, saved once. */
export async function securedCopy(source: Uint8Array, config: EncryptConfig): Promise<Uint8Array> {
  const doc = await loadPdf(source);
  doc.setCreator(PRODUCER);
  doc.setProducer(PRODUCER);
  return encryptDocument(doc, config.userPassword ?? '', engineOptions(config), hasObjectStreams(source));
}

/** What the worker serves. */
export type EncryptEngines = {
  isProtected: ByArgs<typeof isProtected>;
  securedCopy: ByArgs<typeof securedCopy>;
};

export interface EncryptRunSteps extends SaveCopySteps, Pick<HostSteps, 'alert'> {
  /** Where the copy is made. */
  engine: EngineCall<EncryptEngines>;
}

/** One run for `doc` with the settings `config`; every outcome is reported through `steps`. */
export async function runEncrypt(doc: DocumentRecord | null, config: EncryptConfig, steps: EncryptRunSteps): Promise<void> {
  if (!doc) return;
  if (config.userPassword === '' && config.ownerPassword === '') {
    steps.alert(NO_PASSWORD_MESSAGE);
    return;
  }
  steps.setBusy(true);
  try {
    const path = await steps.askPath(suggestName(doc.name, OUTPUT_SUFFIX));
    if (path == null) return;
    const source = await steps.read(doc);
    const secured = await steps.engine('securedCopy', [source, config], {}, handOver(source));
    await steps.write(path, secured);
    steps.notify('success', SUCCESS_MESSAGE);
  } catch (error) {
    // The engine's own message goes to the console only; the user gets the short notice.
    console.error('Encryption failed:', error);
    steps.notify('error', failureNotice(error, FAILURE_MESSAGE));
  } finally {
    steps.setBusy(false);
  }
}

// One guard for the window's life, shared by every view made meanwhile: a run
// left going by a tool switch still holds it.
const encryptOnce = oneAtATime(runEncrypt, 'An encryption is already running; the new request was refused.');

/**
 * Runs one encryption at a time: a request that arrives while a run is under
 * way is refused (returns false), so two runs never write at once.
 */
export function oneRunAtATime(steps: EncryptRunSteps) {
  return (doc: DocumentRecord | null, config: EncryptConfig) => encryptOnce(doc, config, steps);
}
