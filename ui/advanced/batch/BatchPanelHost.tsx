// The options column's wrapper around the batch panel: it turns the panel's
// start into `start-batch` and hands it the running flag from `batch-progress`.
import { useCallback, useState, type ReactNode } from 'react';
import { sendEvent } from '../../shared/events';
import { useBusEvent } from '../../shared/useBusEvent';
import type { BatchConfig } from './batchEngine';

export interface BatchPanelInputs {
  onStartBatch: (config: BatchConfig) => void;
  isProcessing: boolean;
}

export function BatchPanelHost({ render }: { render: (inputs: BatchPanelInputs) => ReactNode }) {
  const [isProcessing, setIsProcessing] = useState(false);
  useBusEvent('batch-progress', (progress) => setIsProcessing(progress.processing));
  const onStartBatch = useCallback((config: BatchConfig) => sendEvent('start-batch', config), []);
  return <>{render({ onStartBatch, isProcessing })}</>;
}
