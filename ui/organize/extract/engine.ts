// The engine worker's table for Extract: the extracted pages' copies and the
// source without them, from one load of the source.
import { copyPagesToNewPdf } from '../../shared/pageCopy';
import { pageSession } from '../../shared/pageSession';
import { withoutPages } from './remainingPages';

export const extractEngines = { pageSession: pageSession({ copy: copyPagesToNewPdf, without: withoutPages }) };

export type ExtractEngines = typeof extractEngines;
