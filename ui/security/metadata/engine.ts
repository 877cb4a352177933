// The engine worker's table for Metadata: the copy with its new document information.
import { byArgs } from '../../shared/engineCalls';
import { writeMetadata } from './metadataEngine';

export const metadataEngines = { writeMetadata: byArgs(writeMetadata) };

export type MetadataEngines = typeof metadataEngines;
