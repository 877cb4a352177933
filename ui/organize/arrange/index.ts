export { ArrangeOptions } from './ArrangeOptions';
export { ArrangeView } from './ArrangeView';
