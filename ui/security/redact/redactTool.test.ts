import { describe, expect, it, vi } from 'vitest';
import type { DocumentRecord } from '../../platform/host';
import { fakeCopySteps } from '../../testing/fakeCopySteps';
import { nodeSurfaces, openInNode } from '../../testing/pdfjsNode';
import { overChannel } from '../../testing/engines';
import { initialRedactConfig, redactWithReport, type RedactBox } from './redactEngine';
import { boxFromDrag, newBoxId, NO_BOX_MESSAGE, pageAtScroll, runRedact, zoomIn, zoomOut } from './redactTool';
import { A4, makePdf, pdfInfo, writeTemp } from '../../testing/watermarkTestSupport';

const doc: DocumentRecord = { name: 'Contract.PDF', size: '', date: '0', path: '/d', full_path: '/d/Contract.PDF', is_locked: false };
const style = initialRedactConfig();
const pictures = { open: openInNode, surfaces: nodeSurfaces };
const engine = overChannel({ redactPdf: ([source, boxes]: [Uint8Array, RedactBox[]]) => redactWithReport(source, boxes, pictures) });
const aBox: RedactBox = { id: 'a', pageIndex: 0, x: 10, y: 10, width: 100, height: 40, config: style };

describe('drawing and viewing', () => {
  it.each([
    [{ x: 50, y: 60 }, { x: 10, y: 20 }, { x: 10, y: 20, width: 40, height: 40 }],
    [{ x: 0, y: 0 }, { x: 11, y: 11 }, { x: 0, y: 0, width: 11, height: 11 }],
    [{ x: 0, y: 0 }, { x: 10, y: 300 }, null],
    [{ x: 5, y: 5 }, { x: 100, y: 15 }, null],
  ])('a drag from %j to %j makes %j', (start, end, made) => {
    expect(boxFromDrag(2, start, end, style)).toEqual(made && { pageIndex: 2, ...made, config: style });
  });

  it.each([
    [1, 1.25, 0.75],
    [2.9, 3, 2.65],
    [0.6, 0.85, 0.5],
  ])('zoom %d goes in to %d and out to %d', (zoom, inward, outward) => {
    expect([zoomIn(zoom), zoomOut(zoom)]).toEqual([expect.closeTo(inward, 9), expect.closeTo(outward, 9)]);
  });

  it.each([
    [0, 1, 5, 1],
    [872.39, 1, 5, 1],
    [872.4, 1, 5, 2],
    [20 * 872.4, 1, 30, 21],
    [99999, 1, 5, 5],
    [1000, 2, 5, 1],
    [500, 1, 0, 1],
  ])('scrolled %d at zoom %d with %d pages shows page %d', (top, zoom, count, page) => {
    expect(pageAtScroll(top, zoom, count)).toBe(page);
  });

  it('gives boxes short base-36 ids', () => expect(newBoxId()).toMatch(/^[0-9a-z]{1,9}$/));
});

describe('a redaction run', () => {
  it.each([
    ['no document', null, [aBox]],
    ['no box', doc, []],
  ])('with %s shows the message box and nothing else', async (_, record, boxes) => {
    const { steps, seen } = fakeCopySteps();
    const alert = vi.fn();
    await runRedact(record, boxes, { ...steps, alert, engine, reportCleaned: vi.fn() });
    expect(alert).toHaveBeenCalledExactlyOnceWith(NO_BOX_MESSAGE);
    expect(seen).toEqual([]);
  });

  it('suggests Contract_redacted.pdf and writes the boxes', async () => {
    const { steps, seen, written } = fakeCopySteps({}, await makePdf([A4]));
    const reportCleaned = vi.fn();
    await runRedact(doc, [aBox], { ...steps, alert: vi.fn(), engine, reportCleaned });
    // Nothing under the box held a word found elsewhere: the panel's line is cleared and stays so.
    expect(reportCleaned.mock.calls).toEqual([[null], [null]]);
    expect(seen).toEqual(['busy', 'ask Contract_redacted.pdf', 'read /d/Contract.PDF', 'write /out/chosen.pdf', 'success Document redacted and saved successfully!', 'idle']);
    expect(pdfInfo(writeTemp(written[0])).Producer).toBe('Brannock');
  });

  it('reports "Failed to redact document." when the overlay text cannot be written', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { steps, seen, written } = fakeCopySteps({}, await makePdf([A4]));
    await runRedact(doc, [{ ...aBox, config: { fillColor: '#000000', overlayText: 'Ωμέγα' } }], { ...steps, alert: vi.fn(), engine, reportCleaned: vi.fn() });
    expect(seen.slice(-2)).toEqual(['error Failed to redact document.', 'idle']);
    expect(error.mock.calls[0][0]).toBe('Redaction failed:');
    expect(written).toEqual([]);
    error.mockRestore();
  });
});
