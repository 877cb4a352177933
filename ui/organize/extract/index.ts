export { ExtractOptions } from './ExtractOptions';
export { ExtractView } from './ExtractView';
