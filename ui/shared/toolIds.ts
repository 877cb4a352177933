// The tool identifiers, which are also the sidebar captions, in sidebar order.
export const TOOL_IDS = [
  'Edit PDF',
  'Merge',
  'Split',
  'Arrange Pages',
  'Extract Pages',
  'Watermark',
  'Metadata',
  'Encrypt',
  'Redact',
  'OCR',
  'Batch Process',
  'Compress',
  'Rendering',
  'Search',
  'Product Info',
  'Logs',
] as const;

export type ToolId = (typeof TOOL_IDS)[number];
