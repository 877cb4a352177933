// Worker entry and its table: the extracted pages' copies and the source
// without them, from one load of the source.
import { serveInWorker } from '../../shared/engineCalls';
import { copyPagesToNewPdf } from '../../shared/pageCopy';
import { pageSession } from '../../shared/pageSession';
import { withoutPages } from './remainingPages';

export const extractEngines = serveInWorker({ pageSession: pageSession({ copy: copyPagesToNewPdf, without: withoutPages }) });

export type ExtractEngines = typeof extractEngines;
