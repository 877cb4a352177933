import { describe, expect, it } from 'vitest';
import { dataUrlOf, imageTypeOf, leadingWholeNumber, withOpacity } from './paletteRules';

describe('image type from the picked path', () => {
  it.each([
    ['/home/u/photo.JPG', 'image/jpeg'],
    ['/home/u/a.jpeg', 'image/jpeg'],
    ['/home/u/anim.gif', 'image/gif'],
    ['/home/u/x.WebP', 'image/webp'],
    ['/home/u/logo.png', 'image/png'],
    ['/home/u/noextension', 'image/png'],
    ['/home/u/some.jpg.bmp', 'image/png'],
    ['/home/u.d/file', 'image/png'],
  ])('%s gives %s', (path, type) => {
    expect(imageTypeOf(path)).toBe(type);
  });
});

describe('data URL of the bytes', () => {
  it('is base64 of every byte, also past one slice', () => {
    const bytes = Uint8Array.from({ length: 70_000 }, (_, i) => (i * 7) % 256);
    const url = dataUrlOf(bytes, 'image/png');
    expect(url.startsWith('data:image/png;base64,')).toBe(true);
    expect(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64').equals(Buffer.from(bytes))).toBe(true);
  });
});

describe('font size field', () => {
  it.each([
    ['14', 14],
    ['12.7', 12],
    ['0', 0],
    ['-3', -3],
    ['+8px', 8],
    ['', null],
    ['abc', null],
    ['-', null],
  ])('%j reads as %j', (text, value) => {
    expect(leadingWholeNumber(text)).toBe(value);
  });
});

describe('custom colour with the pop-up opacity', () => {
  it.each([
    ['#2563eb', 100, '#2563eb'],
    ['#2563eb', 50, '#2563eb80'],
    ['#abc', 0, '#aabbcc00'],
    ['#abc', 100, '#abc'],
    ['red', 40, 'red'],
    ['#12345', 40, '#12345'],
  ])('%s at %i %% is %s', (color, percent, sent) => {
    expect(withOpacity(color, percent)).toBe(sent);
  });
});
