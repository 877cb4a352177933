// The tables the engine worker serves, by name: each caller picks its tool's
// table, and the worker loads only the tables it is asked for.
export type EngineTableName =
  | 'arrange'
  | 'batch'
  | 'compress'
  | 'encrypt'
  | 'extract'
  | 'image'
  | 'merge'
  | 'metadata'
  | 'pageCopy'
  | 'pageFiles'
  | 'redact'
  | 'search'
  | 'watermark';
