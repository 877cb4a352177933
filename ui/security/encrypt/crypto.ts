// Thin wrappers over the web platform's cryptography (globalThis.crypto): SHA-2, AES-CBC and
// random bytes. The platform always pads AES-CBC with PKCS#7; callers that need CBC without
// padding pass whole blocks and keep only as many bytes as they put in.

const subtle = (): SubtleCrypto => globalThis.crypto.subtle;

// getRandomValues refuses more than 65,536 bytes per call.
const RANDOM_CHUNK = 65_536;

export function randomBytes(length: number): Uint8Array {
  const bytes = new Uint8Array(length);
  for (let offset = 0; offset < length; offset += RANDOM_CHUNK) {
    globalThis.crypto.getRandomValues(bytes.subarray(offset, Math.min(length, offset + RANDOM_CHUNK)));
  }
  return bytes;
}

export function concatBytes(...parts: Uint8Array[]): Uint8Array {
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let offset = 0;
  for (const part of parts) {
    out.set(part, offset);
    offset += part.length;
  }
  return out;
}

export type ShaAlgorithm = 'SHA-256' | 'SHA-384' | 'SHA-512';

export async function sha(algorithm: ShaAlgorithm, data: Uint8Array): Promise<Uint8Array> {
  return new Uint8Array(await subtle().digest(algorithm, data as BufferSource));
}

export function importAesKey(key: Uint8Array): Promise<CryptoKey> {
  return subtle().importKey('raw', key as BufferSource, 'AES-CBC', false, ['encrypt']);
}

/** AES-CBC with PKCS#7 padding: 16 x (floor(length / 16) + 1) bytes. */
export async function aesCbcEncrypt(key: CryptoKey, iv: Uint8Array, data: Uint8Array): Promise<Uint8Array> {
  return new Uint8Array(await subtle().encrypt({ name: 'AES-CBC', iv: iv as BufferSource }, key, data as BufferSource));
}

/** AES-CBC without padding over whole 16-byte blocks. */
export async function aesCbcEncryptBlocks(key: Uint8Array, iv: Uint8Array, data: Uint8Array): Promise<Uint8Array> {
  if (data.length % 16 !== 0) throw new Error('AES-CBC without padding needs whole 16-byte blocks.');
  const padded = await aesCbcEncrypt(await importAesKey(key), iv, data);
  return padded.subarray(0, data.length);
}
