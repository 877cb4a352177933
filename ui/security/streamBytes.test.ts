// Every rewriting engine keeps each stream's bytes as the source holds them,
// an end-of-line that ends the data included.
import { describe, expect, it } from 'vitest';
import { makeStreamEndsPdf, rawStreamData, STREAM_DATA } from '../../tests/fixtures/streams/make.mjs';
import { run, writeTemp } from '../testing/watermarkTestSupport';
import { encryptPdf } from './encrypt/engine';
import { nodeSurfaces, openInNode } from '../testing/pdfjsNode';
import { emptyFields, writeMetadata } from './metadata/metadataEngine';
import { initialWatermarkConfig, watermarkPdf } from './watermark/watermarkEngine';
import { initialRedactConfig, redactPdf } from './redact/redactEngine';

/** A box on a page the file lacks: the file is written again with nothing taken out. */
const offPage = { id: 'b', pageIndex: 1, x: 100, y: 100, width: 50, height: 50, config: initialRedactConfig() };

describe('rewriting engines', () => {
  it.each([
    ['Metadata', (source: Uint8Array) => writeMetadata(source, emptyFields(), { updateModificationDate: true, removeXmpData: false }), undefined],
    ['Watermark', (source: Uint8Array) => watermarkPdf(source, initialWatermarkConfig(), null), undefined],
    ['Encrypt', (source: Uint8Array) => encryptPdf(source, 'pass'), 'pass'],
    ['Redact', (source: Uint8Array) => redactPdf(source, [offPage], { open: openInNode, surfaces: nodeSurfaces }), undefined],
  ])('%s writes every stream byte for byte', async (_, rewrite, password) => {
    const path = writeTemp(await rewrite(makeStreamEndsPdf()));
    run('qpdf', ['--check', ...(password ? [`--password=${password}`] : []), path]);
    for (const [number, data] of Object.entries(STREAM_DATA)) expect(rawStreamData(path, Number(number), password), number).toBe(data);
  });
});
