import { createHash } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import { md5 } from './md5';
import { rc4 } from './rc4';

const ascii = (text: string) => new TextEncoder().encode(text);
const hexOf = (bytes: Uint8Array) => Buffer.from(bytes).toString('hex');

describe('md5', () => {
  it.each([
    ['', 'd41d8cd98f00b204e9800998ecf8427e'],
    ['abc', '900150983cd24fb0d6963f7d28e17f72'],
    ['message digest', 'f96b697d7cb7938d525a2f31aaf161d0'],
    ['1234567890'.repeat(8), '57edf4a22be3c955ac49da2e2107b67a'],
  ])('RFC 1321 vector %j', (text, digest) => {
    expect(hexOf(md5(ascii(text)))).toBe(digest);
  });

  it('agrees with node:crypto at every length around the block edges, joined from parts', () => {
    const data = Uint8Array.from({ length: 300 }, (_, i) => (i * 37 + 11) & 0xff);
    for (let length = 0; length <= 300; length++) {
      const whole = data.subarray(0, length);
      const cut = length >> 1;
      expect(hexOf(md5(whole.subarray(0, cut), whole.subarray(cut)))).toBe(createHash('md5').update(whole).digest('hex'));
    }
  });
});

describe('rc4', () => {
  it.each([
    ['Key', 'Plaintext', 'bbf316e8d940af0ad3'],
    ['Wiki', 'pedia', '1021bf0420'],
    ['Secret', 'Attack at dawn', '45a01f645fc35b383552544b9bf5'],
  ])('key %j over %j', (key, text, cipher) => {
    expect(hexOf(rc4(ascii(key), ascii(text)))).toBe(cipher);
  });
});
