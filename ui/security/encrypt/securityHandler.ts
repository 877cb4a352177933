// Key derivation of the standard security handler: revision 6 (AES-256, ISO 32000-2
// Algorithms 2.B, 8, 9, 10) and revision 3 (RC4 128-bit, ISO 32000-1 Algorithms 2, 3, 5).

import { aesCbcEncryptBlocks, concatBytes, randomBytes, sha, type ShaAlgorithm } from './crypto';
import { md5 } from './md5';
import { PASSWORD_PADDING } from './password';
import { rc4 } from './rc4';

const NEXT_HASH: readonly ShaAlgorithm[] = ['SHA-256', 'SHA-384', 'SHA-512'];
const NOTHING = new Uint8Array(0);
const ZERO_IV = new Uint8Array(16);

/** The revision 6 password hash (Algorithm 2.B). */
export async function hashRevision6(password: Uint8Array, salt: Uint8Array, extra: Uint8Array): Promise<Uint8Array> {
  let k = await sha('SHA-256', concatBytes(password, salt, extra));
  for (let round = 1; ; round++) {
    const unit = concatBytes(password, k, extra);
    const k1 = new Uint8Array(unit.length * 64);
    for (let i = 0; i < 64; i++) k1.set(unit, i * unit.length);
    const e = await aesCbcEncryptBlocks(k.subarray(0, 16), k.subarray(16, 32), k1);
    let sum = 0;
    for (let i = 0; i < 16; i++) sum += e[i];
    k = await sha(NEXT_HASH[sum % 3], e);
    if (round >= 64 && e[e.length - 1] <= round - 32) break;
  }
  return k.slice(0, 32);
}

export interface Revision6Entries {
  O: Uint8Array;
  U: Uint8Array;
  OE: Uint8Array;
  UE: Uint8Array;
  Perms: Uint8Array;
}

/** `U`, `UE`, `O`, `OE` and `Perms` for prepared passwords and a 32-byte file key. */
export async function revision6Entries(
  fileKey: Uint8Array,
  userPassword: Uint8Array,
  ownerPassword: Uint8Array,
  permissions: number,
): Promise<Revision6Entries> {
  const userValidationSalt = randomBytes(8);
  const userKeySalt = randomBytes(8);
  const ownerValidationSalt = randomBytes(8);
  const ownerKeySalt = randomBytes(8);
  const filler = randomBytes(4);

  // Algorithm 8; the two hashes are independent, so they run side by side.
  const [userHash, userKey] = await Promise.all([
    hashRevision6(userPassword, userValidationSalt, NOTHING),
    hashRevision6(userPassword, userKeySalt, NOTHING),
  ]);
  const U = concatBytes(userHash, userValidationSalt, userKeySalt);

  // Algorithm 9: as 8, with the owner password and U as the extra input.
  const [ownerHash, ownerKey] = await Promise.all([
    hashRevision6(ownerPassword, ownerValidationSalt, U),
    hashRevision6(ownerPassword, ownerKeySalt, U),
  ]);
  const O = concatBytes(ownerHash, ownerValidationSalt, ownerKeySalt);

  const perms = new Uint8Array(16);
  new DataView(perms.buffer).setInt32(0, permissions, true);
  perms.set([0xff, 0xff, 0xff, 0xff, 0x54, 0x61, 0x64, 0x62], 4); // "Tadb": metadata encrypted
  perms.set(filler, 12);

  const [UE, OE, Perms] = await Promise.all([
    aesCbcEncryptBlocks(userKey, ZERO_IV, fileKey),
    aesCbcEncryptBlocks(ownerKey, ZERO_IV, fileKey),
    aesCbcEncryptBlocks(fileKey, ZERO_IV, perms), // one block: ECB
  ]);
  return { O, U, OE, UE, Perms };
}

/** RC4 applied 20 times, the key XORed with the round number from the second on. */
function rc4TwentyRounds(key: Uint8Array, data: Uint8Array): Uint8Array {
  let out = rc4(key, data);
  for (let round = 1; round <= 19; round++) {
    out = rc4(
      key.map((byte) => byte ^ round),
      out,
    );
  }
  return out;
}

/** 50 more MD5 passes over the first 16 bytes (revision 3 and later). */
function md5FiftyTimes(digest: Uint8Array): Uint8Array {
  let out = digest;
  for (let i = 0; i < 50; i++) out = md5(out.subarray(0, 16));
  return out.subarray(0, 16);
}

export interface Revision3Entries {
  O: Uint8Array;
  U: Uint8Array;
  fileKey: Uint8Array;
}

/** `O` (Algorithm 3), the file key (Algorithm 2) and `U` (Algorithm 5) from padded passwords. */
export function revision3Entries(
  paddedUser: Uint8Array,
  paddedOwner: Uint8Array,
  permissions: number,
  fileId: Uint8Array,
): Revision3Entries {
  const ownerKey = md5FiftyTimes(md5(paddedOwner));
  const O = rc4TwentyRounds(ownerKey, paddedUser);

  const p = new Uint8Array(4);
  new DataView(p.buffer).setInt32(0, permissions, true);
  const fileKey = md5FiftyTimes(md5(paddedUser, O, p, fileId)).slice();

  const U = new Uint8Array(32);
  U.set(rc4TwentyRounds(fileKey, md5(PASSWORD_PADDING, fileId)));
  return { O, U, fileKey };
}

/** The RC4 key of one object (Algorithm 1): all 16 bytes of the MD5. */
export function revision3ObjectKey(fileKey: Uint8Array, objectNumber: number, generation: number): Uint8Array {
  const numbers = new Uint8Array([
    objectNumber & 0xff,
    (objectNumber >> 8) & 0xff,
    (objectNumber >> 16) & 0xff,
    generation & 0xff,
    (generation >> 8) & 0xff,
  ]);
  return md5(fileKey, numbers);
}
