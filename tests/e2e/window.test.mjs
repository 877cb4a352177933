// Window dragging from the title bar's marked regions, through the host's drag script.
import assert from 'node:assert/strict';
import { after, before, it } from 'node:test';
import { DOUBLE_CLICK_TIME, launchApp, privateDisplay } from './harness.mjs';

let app;
let screen;
before(async () => {
  // Its own X server: the move drag the host starts grabs the real pointer,
  // whose crossing then reaches the windows of the tests running beside it.
  screen = await privateDisplay();
  app = await launchApp({ env: { DISPLAY: screen.display } });
  // The main window is shown after the splash; presses need it on screen.
  await app.waitFor(
    `return document.querySelector('header[data-drag-region]') !== null && document.visibilityState === 'visible' && innerWidth > 0;`,
  );
});
after(async () => {
  await app?.quit();
  screen?.stop();
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const windowRequests = () =>
  app.hostLog().filter((e) => e.window === 'start_dragging' || e.window === 'toggle_maximize').map((e) => e.window);

async function press(x, y, times = 1) {
  const one = [
    { type: 'pointerDown', button: 0 },
    { type: 'pointerUp', button: 0 },
  ];
  await app.actions([
    {
      type: 'pointer',
      id: 'mouse',
      parameters: { pointerType: 'mouse' },
      actions: [{ type: 'pointerMove', x, y, origin: 'viewport' }, ...Array(times).fill(one).flat()],
    },
  ]);
  await app.execute('return 0;', []);
  await sleep(300);
}

it('moves the window on a press of the bar, toggles maximise on a double press, and ignores its buttons', async () => {
  // An empty spot of the bar itself, between the commands and the window buttons.
  const spot = await app.execute(`
    const bar = document.querySelector('header[data-drag-region]').getBoundingClientRect();
    const x = Math.round(bar.left + bar.width * 0.6), y = Math.round(bar.top + bar.height / 2);
    return document.elementFromPoint(x, y).hasAttribute('data-drag-region') ? { x, y } : null;`);
  assert.ok(spot, 'no empty drag spot found on the title bar');
  await press(spot.x, spot.y);
  assert.deepEqual(windowRequests(), ['start_dragging']);

  await sleep(DOUBLE_CLICK_TIME + 500); // past the double-press interval, so the next press counts anew
  await press(spot.x, spot.y, 2);
  assert.deepEqual(windowRequests(), ['start_dragging', 'start_dragging', 'toggle_maximize']);

  const button = await app.execute(`
    const b = document.querySelector('header button').getBoundingClientRect();
    return { x: Math.round(b.left + b.width / 2), y: Math.round(b.top + b.height / 2) };`);
  await sleep(DOUBLE_CLICK_TIME + 500);
  const before = windowRequests().length;
  await press(button.x, button.y);
  assert.equal(windowRequests().length, before, 'a press on a button moved the window');
});
