// The options column's wrapper around the batch panel: it turns the panel's
// start into `start-batch` and hands it the running flag from `batch-progress`.
import { useCallback, useState, type ReactNode } from 'react';
import { sendEvent } from '../shared/events';
import { useBusEvent } from '../shared/useBusEvent';

declare module '../shared/events' {
  interface BusEvents {
    'batch-progress': { processing: boolean };
  }
}

export interface BatchPanelInputs<Config> {
  onStartBatch: (config: Config) => void;
  isProcessing: boolean;
}

export function BatchPanelHost<Config>({ render }: { render: (inputs: BatchPanelInputs<Config>) => ReactNode }) {
  const [isProcessing, setIsProcessing] = useState(false);
  useBusEvent('batch-progress', (progress) => setIsProcessing(progress.processing));
  const onStartBatch = useCallback((config: Config) => sendEvent('start-batch', config), []);
  return <>{render({ onStartBatch, isProcessing })}</>;
}
