import { describe, expect, it } from 'vitest';
import { createTurns } from './renderTurns';

const settled = () => new Promise((r) => setTimeout(r, 0));

/** Which of the turns have started, in order. */
async function started(turns: { ready: Promise<void> }[]) {
  const flags = turns.map(() => false);
  turns.forEach((turn, i) => void turn.ready.then(() => (flags[i] = true)));
  await settled();
  return flags;
}

describe('render turns', () => {
  it('lets a few draw at once, the others in the order they asked', async () => {
    const take = createTurns(2);
    const turns = Array.from({ length: 5 }, () => take());
    expect(await started(turns)).toEqual([true, true, false, false, false]);
    turns[1].done();
    expect(await started(turns)).toEqual([true, true, true, false, false]);
    turns[0].done();
    turns[2].done();
    expect(await started(turns)).toEqual([true, true, true, true, true]);
  });

  it('gives a withdrawn place to the next in line, and counts a turn ended twice once', async () => {
    const take = createTurns(1);
    const [first, withdrawn, third, fourth] = Array.from({ length: 4 }, () => take());
    withdrawn.done();
    first.done();
    first.done();
    expect(await started([first, withdrawn, third, fourth])).toEqual([true, false, true, false]);
  });
});
