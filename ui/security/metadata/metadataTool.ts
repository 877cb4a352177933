// One metadata save, from the save dialog to the written file.
import type { DocumentRecord } from '../../platform/host';
import { saveDerivedCopy, type SaveCopySteps } from '../../shared/savedCopy';
import { writeMetadata, type MetadataConfig, type MetadataFields } from './metadataEngine';

export const SAVE_TITLE = 'Save PDF with Metadata';

export async function runMetadataSave(
  doc: DocumentRecord | null,
  fields: MetadataFields,
  config: MetadataConfig,
  steps: SaveCopySteps,
  now: () => Date = () => new Date(),
): Promise<void> {
  if (!doc) return;
  await saveDerivedCopy(
    doc,
    {
      suffix: '_metadata.pdf',
      make: (source) => writeMetadata(source, fields, config, now()),
      success: 'Metadata updated successfully!',
      failure: 'Failed to save metadata',
      failureLine: 'Failed to save metadata:',
    },
    steps,
  );
}
