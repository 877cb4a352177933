// How much longer than on a quiet machine the tests' limits are: the load per
// core this process may use (up to 6 times), times KORVEL_TEST_TIME_FACTOR.
import { availableParallelism, loadavg } from 'node:os';

export const busyness = () => Math.min(6, Math.max(1, loadavg()[0] / availableParallelism()));

export const timeFactor = () => busyness() * (Number(process.env.KORVEL_TEST_TIME_FACTOR) || 1);
