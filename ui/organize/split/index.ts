export { SplitOptions } from './SplitOptions';
export { SplitView } from './SplitView';
