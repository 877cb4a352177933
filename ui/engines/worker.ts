// The engine worker: every tool's engines behind one script, each tool's table
// loaded the first time a call names it, so a worker started for one tool
// loads no other tool's code. The libraries the tables share (pdf-lib, PDF.js)
// are bundled once for all of them.
import { serveTables, type EngineTable } from '../shared/engineCalls';
import type { EngineTableName } from '../shared/engineTables';

const tables = {
  arrange: () => import('../organize/arrange/engine').then((m) => m.arrangeEngines),
  batch: () => import('../advanced/batch/engine').then((m) => m.batchEngines),
  compress: () => import('../advanced/compress/engine').then((m) => m.compressEngines),
  encrypt: () => import('../security/encrypt/engine').then((m) => m.encryptEngines),
  extract: () => import('../organize/extract/engine').then((m) => m.extractEngines),
  image: () => import('../shared/imageEngines').then((m) => m.imageEngines),
  merge: () => import('../organize/merge/engine').then((m) => m.mergeEngines),
  metadata: () => import('../security/metadata/engine').then((m) => m.metadataEngines),
  pageCopy: () => import('../shared/pageCopyEngines').then((m) => m.pageCopyEngines),
  pageFiles: () => import('../shared/pageFileEngines').then((m) => m.pageFileEngines),
  redact: () => import('../security/redact/engine').then((m) => m.redactEngines),
  search: () => import('../editor/engine').then((m) => m.searchEngines),
  watermark: () => import('../security/watermark/engine').then((m) => m.watermarkEngines),
} satisfies Record<EngineTableName, () => Promise<EngineTable>>;

serveTables(tables);
