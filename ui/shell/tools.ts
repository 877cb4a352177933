// The sidebar's groups and icons for each tool.
import {
  ArrowUpDown,
  Droplet,
  EyeOff,
  FileOutput,
  FilePenLine,
  Gauge,
  Image,
  Info,
  Layers,
  Lock,
  Merge,
  ScanText,
  Scissors,
  Search,
  Tags,
  Terminal,
  type LucideIcon,
} from 'lucide-react';
import type { ToolId } from '../shared/toolIds';


export const INITIAL_TOOL: ToolId = 'Edit PDF';

export interface ToolGroup {
  heading: string;
  tools: ToolId[];
}

/** The groups that are greyed while nothing is imported. */
export const TOOL_GROUPS: ToolGroup[] = [
  { heading: 'Edit', tools: ['Edit PDF'] },
  { heading: 'Organize', tools: ['Merge', 'Split', 'Arrange Pages', 'Extract Pages'] },
  { heading: 'Security', tools: ['Watermark', 'Metadata', 'Encrypt', 'Redact'] },
  { heading: 'Advanced', tools: ['OCR', 'Batch Process', 'Compress', 'Rendering', 'Search'] },
];

/** The bottom block: always usable. */
export const BOTTOM_TOOLS: ToolId[] = ['Product Info', 'Logs'];

export const TOOL_ICONS: Record<ToolId, LucideIcon> = {
  'Edit PDF': FilePenLine,
  Merge: Merge,
  Split: Scissors,
  'Arrange Pages': ArrowUpDown,
  'Extract Pages': FileOutput,
  Watermark: Droplet,
  Metadata: Tags,
  Encrypt: Lock,
  Redact: EyeOff,
  OCR: ScanText,
  'Batch Process': Layers,
  Compress: Gauge,
  Rendering: Image,
  Search: Search,
  'Product Info': Info,
  Logs: Terminal,
};
