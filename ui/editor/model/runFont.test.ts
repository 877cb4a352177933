import { describe, expect, it } from 'vitest';
import { runLook, splitFontName } from './runFont';

describe('run fonts', () => {
  it.each([
    ['ABCDEE+Helvetica-Bold', {}, 'sans-serif', { fontFamily: '"Helvetica", sans-serif', fontWeight: 700, fontStyle: 'normal' }],
    // The name tells the kind of family the library guessed wrong.
    ['NimbusRomNo9L-Regu', {}, 'sans-serif', { fontFamily: '"NimbusRomNo9L", serif', fontWeight: 400, fontStyle: 'normal' }],
    ['TimesNewRomanPS-BoldMT', {}, 'sans-serif', { fontFamily: '"TimesNewRomanPS", serif', fontWeight: 700, fontStyle: 'normal' }],
    ['DejaVuSansMono', {}, 'serif', { fontFamily: '"DejaVuSansMono", monospace', fontWeight: 400, fontStyle: 'normal' }],
    ['Times-BoldItalic', {}, 'serif', { fontFamily: '"Times", serif', fontWeight: 700, fontStyle: 'italic' }],
    ['Arial,BoldItalic', {}, 'sans-serif', { fontFamily: '"Arial", sans-serif', fontWeight: 700, fontStyle: 'italic' }],
    ['QWERTY+OpenSans-SemiBold', {}, 'sans-serif', { fontFamily: '"OpenSans", sans-serif', fontWeight: 600, fontStyle: 'normal' }],
    ['Roboto-ExtraLight', {}, 'sans-serif', { fontFamily: '"Roboto", sans-serif', fontWeight: 200, fontStyle: 'normal' }],
    ['Courier-Oblique', {}, 'monospace', { fontFamily: '"Courier", monospace', fontWeight: 400, fontStyle: 'italic' }],
    ['ArialBold', {}, 'sans-serif', { fontFamily: '"Arial", sans-serif', fontWeight: 700, fontStyle: 'normal' }],
    // TeX's own names, which the library takes for sans serif.
    ['CMR10', {}, 'sans-serif', { fontFamily: '"CMR10", serif', fontWeight: 400, fontStyle: 'normal' }],
    ['XYZABC+CMBX12', {}, 'sans-serif', { fontFamily: '"CMBX12", serif', fontWeight: 700, fontStyle: 'normal' }],
    ['CMTI10', {}, 'sans-serif', { fontFamily: '"CMTI10", serif', fontWeight: 400, fontStyle: 'italic' }],
    ['CMSSBX10', {}, 'sans-serif', { fontFamily: '"CMSSBX10", sans-serif', fontWeight: 700, fontStyle: 'normal' }],
    ['CMTT9', {}, 'sans-serif', { fontFamily: '"CMTT9", monospace', fontWeight: 400, fontStyle: 'normal' }],
    ['SFBX1200', {}, 'sans-serif', { fontFamily: '"SFBX1200", serif', fontWeight: 700, fontStyle: 'normal' }],
    // The library's flags count where the name says nothing.
    ['F1', { bold: true }, 'sans-serif', { fontFamily: '"F1", sans-serif', fontWeight: 700, fontStyle: 'normal' }],
    ['Gotham-Book', { black: true }, 'sans-serif', { fontFamily: '"Gotham", sans-serif', fontWeight: 900, fontStyle: 'normal' }],
  ])('%s with %o', (name, flags, generic, look) => {
    expect(runLook({ name, ...flags }, generic)).toEqual(look);
  });

  it('falls back to the generic family when the font is unknown', () => {
    expect(runLook(null, '')).toEqual({ fontFamily: 'sans-serif', fontWeight: 400, fontStyle: 'normal' });
    expect(runLook({ italic: true }, 'serif')).toEqual({ fontFamily: 'serif', fontWeight: 400, fontStyle: 'italic' });
  });

  it('strips a subset prefix only when it is six capitals and a plus', () => {
    expect(splitFontName('ABCDEF+Foo-Bold')).toEqual({ family: 'Foo', style: 'Bold' });
    expect(splitFontName('ABC+Foo')).toEqual({ family: 'ABC+Foo', style: '' });
  });
});
