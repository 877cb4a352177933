// Driving the page editor of the real program: reading a page's items and
// pressing, dragging and clicking at points of a page.
const POINTER = { type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' } };

export function pageDriver(app) {
  const driver = {
    /** Every item of a page in the page box's pixels: [kind, id, x, y, width, height, text, selected]. */
    items: (page = 1) =>
      app.execute(
        `const box = document.querySelector('[data-page-box="' + arguments[0] + '"]');
         return [...box.querySelectorAll('.user-text-item, .user-image-item, .user-shape-item')].map((el) => [
           el.className.match(/user-(\\w+)-item/)[1], Number(el.dataset.itemId),
           parseFloat(el.style.left), parseFloat(el.style.top), parseFloat(el.style.width), parseFloat(el.style.height),
           el.textContent, el.dataset.selected === 'true']);`,
        [page],
      ),
    ofKind: async (kind, page) => (await driver.items(page)).filter(([k]) => k === kind),
    /** A point of a page in window coordinates. */
    onPage: (x, y, page = 1) =>
      app.execute(
        `const r = document.querySelector('[data-page-box="' + arguments[2] + '"]').getBoundingClientRect();
         return { x: Math.round(r.left + arguments[0]), y: Math.round(r.top + arguments[1]) };`,
        [x, y, page],
      ),
    /** A press at `from`, moves through `path` and a release, all in window coordinates. */
    drag: (from, ...path) =>
      app.actions([
        {
          ...POINTER,
          actions: [
            { type: 'pointerMove', origin: 'viewport', x: from.x, y: from.y },
            { type: 'pointerDown', button: 0 },
            ...path.map((p) => ({ type: 'pointerMove', origin: 'viewport', x: p.x, y: p.y, duration: 100 })),
            { type: 'pointerUp', button: 0 },
          ],
        },
      ]),
    click: (point) => driver.drag(point),
    doubleClick: (point) =>
      app.actions([
        {
          ...POINTER,
          actions: [
            { type: 'pointerMove', origin: 'viewport', x: point.x, y: point.y },
            { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 },
            { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 },
          ],
        },
      ]),
    /** The element's box in window coordinates, and its centre. */
    rectOf: (css) =>
      app.execute(
        `const r = document.querySelector(arguments[0]).getBoundingClientRect();
         return { left: r.left, top: r.top, width: r.width, height: r.height, x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`,
        [css],
      ),
    centreOf: async (css) => {
      const { x, y } = await driver.rectOf(css);
      return { x, y };
    },
    /** "index/length" of the shown document's undo history. */
    history: () => app.execute(`return document.querySelector('[data-testid=document-viewer]').dataset.history;`),
  };
  return driver;
}
