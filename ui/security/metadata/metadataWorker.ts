// Worker entry and its table: the copy with its new document information.
import { byArgs, serveInWorker } from '../../shared/engineCalls';
import { writeMetadata } from './metadataEngine';

export const metadataEngines = serveInWorker({ writeMetadata: byArgs(writeMetadata) });

export type MetadataEngines = typeof metadataEngines;
