// The engine worker's table of new documents of copied pages from one source
// loaded once ("Split").
import { copyPagesToNewPdf } from './pageCopy';
import { pageSession } from './pageSession';

export const pageCopyEngines = { pageSession: pageSession({ copy: copyPagesToNewPdf }) };

export type PageCopyEngines = typeof pageCopyEngines;
