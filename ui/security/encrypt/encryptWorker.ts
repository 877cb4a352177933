// Worker entry and its table: the protection check and the secured copy.
import { byArgs, serveInWorker } from '../../shared/engineCalls';
import { isProtected, securedCopy } from './encryptTool';

export const encryptEngines = serveInWorker({
  isProtected: byArgs(isProtected),
  securedCopy: byArgs(securedCopy),
});

export type EncryptEngines = typeof encryptEngines;
