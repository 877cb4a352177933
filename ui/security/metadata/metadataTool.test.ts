import { PDFDocument } from 'pdf-lib';
import { describe, expect, it, vi } from 'vitest';
import type { DocumentRecord } from '../../platform/host';
import { fakeCopySteps } from '../../testing/fakeCopySteps';
import { emptyFields, initialMetadataConfig } from './metadataEngine';
import { runMetadataSave } from './metadataTool';
import { pdfInfo, writeTemp } from '../../testing/watermarkTestSupport';
import { overChannel } from '../../testing/engines';
import { metadataEngines } from './engine';

const engine = overChannel(metadataEngines);

const doc: DocumentRecord = { name: 'Form.PDF', size: '', date: '0', path: '/d', full_path: '/d/Form.PDF', is_locked: false };

describe('a metadata save', () => {
  it('suggests Form_metadata.pdf and writes the texts the request came with', async () => {
    const made = await PDFDocument.create();
    made.addPage();
    const { steps, seen, written } = fakeCopySteps({}, await made.save());
    await runMetadataSave(doc, { ...emptyFields(), title: 'Typed', author: 'Me' }, initialMetadataConfig(), { ...steps, engine }, () => new Date('2026-01-01T00:00:00Z'));
    expect(seen).toEqual(['busy', 'ask Form_metadata.pdf', 'read /d/Form.PDF', 'write /out/chosen.pdf', 'success Metadata updated successfully!', 'idle']);
    expect(pdfInfo(writeTemp(written[0]))).toMatchObject({ Title: 'Typed', Author: 'Me', ModDate: '2026-01-01T00:00:00Z' });
  });

  it('reports "Failed to save metadata" for a source that will not load', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { steps, seen, written } = fakeCopySteps({}, new Uint8Array([1, 2, 3]));
    await runMetadataSave(doc, emptyFields(), initialMetadataConfig(), { ...steps, engine });
    expect(seen.slice(-2)).toEqual(['error Failed to save metadata', 'idle']);
    expect(error.mock.calls[0][0]).toBe('Failed to save metadata:');
    expect(written).toEqual([]);
    error.mockRestore();
  });
});
