// Worker entry and its table: new documents of copied pages from one source
// loaded once ("Split").
import { serveInWorker } from './engineCalls';
import { copyPagesToNewPdf } from './pageCopy';
import { pageSession } from './pageSession';

export const pageCopyEngines = serveInWorker({ pageSession: pageSession({ copy: copyPagesToNewPdf }) });

export type PageCopyEngines = typeof pageCopyEngines;
