// One metadata save, from the save dialog to the written file.
import type { DocumentRecord } from '../../platform/host';
import { handOver, type EngineCall } from '../../shared/engineCalls';
import { saveDerivedCopy, type SaveCopySteps } from '../../shared/savedCopy';
import type { MetadataConfig, MetadataFields } from './metadataEngine';
import type { MetadataEngines } from './engine';

export const SAVE_TITLE = 'Save PDF with Metadata';

export interface MetadataRunSteps extends SaveCopySteps {
  /** Where the copy is made. */
  engine: EngineCall<MetadataEngines>;
}

export async function runMetadataSave(
  doc: DocumentRecord | null,
  fields: MetadataFields,
  config: MetadataConfig,
  steps: MetadataRunSteps,
  now: () => Date = () => new Date(),
  cleared = false,
): Promise<void> {
  if (!doc) return;
  await saveDerivedCopy(
    doc,
    {
      suffix: '_metadata.pdf',
      make: (source) => steps.engine('writeMetadata', [source, fields, config, now(), cleared], {}, handOver(source)),
      success: 'Metadata updated successfully!',
      failure: 'Failed to save metadata',
      failureLine: 'Failed to save metadata:',
    },
    steps,
  );
}
