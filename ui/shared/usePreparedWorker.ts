import { useEffect } from 'react';

/**
 * A worker of the tool's engine started while its view is shown: a run then
 * waits neither for the worker nor for its module to load.
 */
export const usePreparedWorker = (prepare: () => () => void) => useEffect(() => prepare(), [prepare]);
