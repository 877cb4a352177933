// Worker entry and its table: the protection check and the secured copy.
import { byArgs, serveInWorker } from '../../shared/engineCalls';
import { isProtected, securedCopy, type EncryptEngines } from './encryptTool';

export const encryptEngines = serveInWorker({
  isProtected: byArgs(isProtected),
  securedCopy: byArgs(securedCopy),
} satisfies EncryptEngines);
