import { describe, expect, it } from 'vitest';
import { suggestName } from './names';

describe('suggestName', () => {
  it.each([
    ['Report.PDF', '_secured.pdf', 'Report_secured.pdf'],
    ['report.pdf', '_watermarked.pdf', 'report_watermarked.pdf'],
    ['a.Pdf', '_ocr.txt', 'a_ocr.txt'],
    // only the final ending goes
    ['a.pdf.pdf', '_secured.pdf', 'a.pdf_secured.pdf'],
    ['my.pdf.notes', '_secured.pdf', 'my.pdf.notes_secured.pdf'],
    ['scan', '_secured.pdf', 'scan_secured.pdf'],
    ['archive.pdfx', '_secured.pdf', 'archive.pdfx_secured.pdf'],
    ['.pdf', '_secured.pdf', '_secured.pdf'],
  ])('%s + %s gives %s', (name, suffix, expected) => {
    expect(suggestName(name, suffix)).toBe(expected);
  });
});
