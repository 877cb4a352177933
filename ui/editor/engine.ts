// What the engine worker uses of the editor's: the search's table, no views.
export { searchEngines } from './search/engine';
