export { RenderOptions } from './RenderOptions';
export { RenderView } from './RenderView';
