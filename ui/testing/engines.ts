// Engine calls for tests in Node: the worker protocol over a message channel
// (both ends in this process), and the page-copy source reached through it.
import { MessageChannel, type MessagePort } from 'node:worker_threads';
import {
  inWorker,
  serveEngines,
  serveTables,
  type EngineTable,
  type EngineTableLoaders,
  type ErrorKinds,
  type MessageEnd,
  type WorkerLike,
} from '../shared/engineCalls';
import { pageCopyEngines } from '../shared/pageCopyEngines';
import { openPageSource, type OpenPageSource } from '../shared/pageSource';

/** Node's ports speak the same messages as a worker; `start` is needed for listeners added this way. */
const asEnd = (port: MessagePort) => {
  const end = port as unknown as MessageEnd & { start(): void };
  const addEventListener = end.addEventListener.bind(end);
  end.addEventListener = (type, listener) => {
    addEventListener(type, listener);
    end.start();
  };
  return end;
};

export interface ChannelWorkers {
  /** Starts a "worker": the table served on one end of a fresh channel. */
  spawn(): WorkerLike;
  /** How many were started and how many ended. */
  started: number;
  terminated: number;
}

export const channelWorkers = (table: EngineTable) => servedOverChannels((end) => serveEngines(table, end));

/** "Workers" serving the tables of `loaders`, as the engine worker does. */
export const tableWorkers = (loaders: EngineTableLoaders) => servedOverChannels((end) => serveTables(loaders, end));

function servedOverChannels(serve: (end: MessageEnd) => void): ChannelWorkers {
  const workers: ChannelWorkers = {
    started: 0,
    terminated: 0,
    spawn() {
      const { port1, port2 } = new MessageChannel();
      serve(asEnd(port1));
      workers.started++;
      const end = asEnd(port2);
      return {
        postMessage: (message, transfer) => end.postMessage(message, transfer),
        addEventListener: (type, listener) => {
          if (type === 'message') end.addEventListener('message', listener as (event: MessageEvent) => void);
        },
        removeEventListener: (type, listener) => {
          if (type === 'message') (port2 as unknown as EventTarget).removeEventListener('message', listener as (event: Event) => void);
        },
        terminate() {
          workers.terminated++;
          port1.close();
          port2.close();
        },
      };
    },
  };
  return workers;
}

/** Engine calls of `table` as the program makes them, over a channel instead of a worker. */
export const overChannel = <T extends EngineTable>(table: T, kinds: ErrorKinds = {}) => inWorker<T>(channelWorkers(table).spawn, kinds);

/** The page-copy source as the program opens it, over a channel instead of a worker. */
export const openPagesOverChannel: OpenPageSource = (bytes) =>
  openPageSource(overChannel(pageCopyEngines), bytes);
