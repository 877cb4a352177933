import { PDFArray, PDFBool, PDFDict, PDFDocument, PDFHexString, PDFName, PDFNumber, PDFString, type PDFContext } from 'pdf-lib';
import { aesCbcEncrypt, concatBytes, importAesKey, randomBytes } from './crypto';
import { hasObjectStreams, packObjects, saveCompact } from '../../shared/compactSave';
import { AlreadyEncryptedError, PasswordEncodingError } from './errors';
import { collectEncryptionJobs, toHex, type EncryptionJob } from './objectWalk';
import { padRc4Password, prepareAes256Password } from './password';
import { permissionValue } from './permissions';
import { rc4 } from './rc4';
import { stringBytes } from './stringBytes';
import { revision3Entries, revision3ObjectKey, revision6Entries } from './securityHandler';
import type { EncryptPdfOptions } from './types';
import { loadPdf } from '../../shared/pdfLoad';

// pdf-lib yields to the event loop every 100 objects when parsing and every 50 when writing
// by default; each yield is a timer of 1 to 4 ms, which made up half the time of a large file.
// Yielding every 1000 objects still keeps the page responsive and writes the same bytes.
const OBJECTS_PER_TICK = 1000;

type Entry = [string, PDFNumber | PDFName | PDFHexString | PDFBool | PDFDict];

function dictOf(context: PDFContext, entries: Entry[]): PDFDict {
  const dict = PDFDict.withContext(context);
  for (const [key, value] of entries) dict.set(PDFName.of(key), value);
  return dict;
}

const hex = (bytes: Uint8Array) => PDFHexString.of(toHex(bytes));

/** The file identifier: the trailer's first `ID` string, or a new one written into the trailer. */
function settleFileId(context: PDFContext): Uint8Array {
  const id = context.trailerInfo.ID;
  if (id instanceof PDFArray && id.size() > 0) {
    const first = id.get(0);
    if (first instanceof PDFString || first instanceof PDFHexString) {
      const bytes = stringBytes(first);
      if (bytes.length > 0) return bytes;
    }
  }
  const fresh = randomBytes(16);
  const array = PDFArray.withContext(context);
  array.push(hex(fresh));
  array.push(hex(fresh));
  context.trailerInfo.ID = array;
  return fresh;
}

function applyResults(jobs: EncryptionJob[], results: Uint8Array[]): void {
  jobs.forEach((job, i) => job.replace(results[i]));
}

// Many AES operations are kept in flight at once: one await per string would make a large
// document wait on thousands of round trips to the platform's crypto. A few dozen at a time
// keep its workers busy without queueing one pending operation per string.
const AES_IN_FLIGHT = 64;

async function encryptJobsAes256(fileKey: Uint8Array, jobs: EncryptionJob[]): Promise<Uint8Array[]> {
  const key = await importAesKey(fileKey);
  const ivs = randomBytes(16 * jobs.length);
  const results: Uint8Array[] = new Array(jobs.length);
  let next = 0;
  const lane = async () => {
    while (next < jobs.length) {
      const i = next++;
      const iv = ivs.subarray(16 * i, 16 * i + 16);
      results[i] = concatBytes(iv, await aesCbcEncrypt(key, iv, jobs[i].data));
    }
  };
  await Promise.all(Array.from({ length: Math.min(AES_IN_FLIGHT, jobs.length) }, lane));
  return results;
}

function encryptJobsRc4(fileKey: Uint8Array, jobs: EncryptionJob[]): Uint8Array[] {
  const keys = new Map<string, Uint8Array>();
  return jobs.map((job) => {
    const id = `${job.objectNumber} ${job.generation}`;
    let key = keys.get(id);
    if (!key) {
      key = revision3ObjectKey(fileKey, job.objectNumber, job.generation);
      keys.set(id, key);
    }
    return rc4(key, job.data);
  });
}

async function encryptRevision6(
  context: PDFContext,
  userPassword: string,
  ownerPassword: string,
  permissions: number,
): Promise<Entry[]> {
  const fileKey = randomBytes(32);
  const user = prepareAes256Password(userPassword);
  const owner = prepareAes256Password(ownerPassword);
  const jobs = collectEncryptionJobs(context);
  const entries = await revision6Entries(fileKey, user, owner, permissions);
  applyResults(jobs, await encryptJobsAes256(fileKey, jobs));

  const cryptFilter = dictOf(context, [
    ['Type', PDFName.of('CryptFilter')],
    ['CFM', PDFName.of('AESV3')],
    ['Length', PDFNumber.of(32)], // bytes, where the dictionary's own Length counts bits
    ['AuthEvent', PDFName.of('DocOpen')],
  ]);
  return [
    ['Filter', PDFName.of('Standard')],
    ['V', PDFNumber.of(5)],
    ['R', PDFNumber.of(6)],
    ['Length', PDFNumber.of(256)],
    ['P', PDFNumber.of(permissions)],
    ['O', hex(entries.O)],
    ['U', hex(entries.U)],
    ['OE', hex(entries.OE)],
    ['UE', hex(entries.UE)],
    ['Perms', hex(entries.Perms)],
    ['StmF', PDFName.of('StdCF')],
    ['StrF', PDFName.of('StdCF')],
    ['CF', dictOf(context, [['StdCF', cryptFilter]])],
    ['EncryptMetadata', PDFBool.True],
  ];
}

function encryptRevision3(
  context: PDFContext,
  userPassword: string,
  ownerPassword: string,
  permissions: number,
  fileId: Uint8Array,
): Entry[] {
  // The owner password first, so that its bad character is the one reported.
  const paddedOwner = padRc4Password(ownerPassword);
  const paddedUser = padRc4Password(userPassword);
  const { O, U, fileKey } = revision3Entries(paddedUser, paddedOwner, permissions, fileId);
  const jobs = collectEncryptionJobs(context);
  applyResults(jobs, encryptJobsRc4(fileKey, jobs));
  return [
    ['Filter', PDFName.of('Standard')],
    ['V', PDFNumber.of(2)],
    ['R', PDFNumber.of(3)],
    ['Length', PDFNumber.of(128)],
    ['P', PDFNumber.of(permissions)],
    ['O', hex(O)],
    ['U', hex(U)],
  ];
}

/**
 * Encrypts a whole PDF file with the standard security handler: revision 6 (AES-256, the
 * default) or revision 3 (RC4 128-bit). Returns a complete new file; the source is not changed.
 */
export async function encryptPdf(
  source: Uint8Array,
  userPassword: string,
  options: EncryptPdfOptions = {},
): Promise<Uint8Array> {
  return failingAs(options, async () => {
    const document = await loadPdf(source, {
      ignoreEncryption: true,
      updateMetadata: false,
      parseSpeed: OBJECTS_PER_TICK,
    });
    return encryptLoaded(document, userPassword, options, hasObjectStreams(source));
  });
}

/**
 * The same for a document the caller has loaded (and perhaps changed), so a
 * tool that edits before encrypting parses the file once; `compact` when its
 * source kept objects in object streams. The document is encrypted in place:
 * it is of no further use.
 */
export const encryptDocument = (document: PDFDocument, userPassword: string, options: EncryptPdfOptions = {}, compact = false) =>
  failingAs(options, () => encryptLoaded(document, userPassword, options, compact));

const algorithmOf = (options: EncryptPdfOptions) => options.algorithm || 'AES-256';

/** Runs `work`, its failures worded as the engine's own, the password and refusal errors as they are. */
async function failingAs(options: EncryptPdfOptions, work: () => Promise<Uint8Array>): Promise<Uint8Array> {
  const algorithm = algorithmOf(options);
  if (algorithm !== 'AES-256' && algorithm !== 'RC4') {
    throw new Error(`Unsupported algorithm: ${algorithm}. Use 'AES-256' or 'RC4'.`);
  }
  try {
    return await work();
  } catch (error) {
    if (error instanceof PasswordEncodingError || error instanceof AlreadyEncryptedError) throw error;
    const message = error instanceof Error ? error.message : String(error);
    throw new Error(`Failed to encrypt PDF (${algorithm}): ${message}`, { cause: error });
  }
}

/**
 * A source with object streams is written with them again (the objects packed
 * before the walk, so each object stream is encrypted whole); any other the
 * classic way.
 */
async function encryptLoaded(document: PDFDocument, userPassword: string, options: EncryptPdfOptions, compact: boolean): Promise<Uint8Array> {
  const ownerPassword = options.ownerPassword || userPassword;
  if (document.isEncrypted) throw new AlreadyEncryptedError();
  const context = document.context;
  const permissions = permissionValue(options);
  const fileId = settleFileId(context);
  if (compact) await document.flush();
  const packings = compact ? await packObjects(context) : null;

  const entries =
    algorithmOf(options) === 'AES-256'
      ? await encryptRevision6(context, userPassword, ownerPassword, permissions)
      : encryptRevision3(context, userPassword, ownerPassword, permissions, fileId);
  // Registered after the walk, so its own strings stay in the clear.
  context.trailerInfo.Encrypt = context.register(dictOf(context, entries));

  if (packings) return saveCompact(context, packings);
  return document.save({
    useObjectStreams: false,
    updateFieldAppearances: false,
    objectsPerTick: OBJECTS_PER_TICK,
  });
}
