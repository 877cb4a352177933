export { BatchOptions } from './BatchOptions';
export { BatchView } from './BatchView';
export type { BatchConfig } from './batchEngine';
