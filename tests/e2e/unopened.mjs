// What every tool shows for an active document that did not open when it was
// imported: the could-not-be-opened panel in place of its view, and the
// options column greyed, so there is nothing to start.

/** Makes `name` the active document and checks that the active tool offers nothing to start on it. */
export async function expectNothingToStartOn(app, name) {
  await app.pickDocument(name);
  await app.waitFor(`return document.querySelector('[data-testid=document-failed]')?.textContent.includes(arguments[0]);`, { args: [name] });
  const greyed = await app.execute(`return getComputedStyle(document.querySelector('[data-testid=options-content]')).pointerEvents === 'none';`);
  if (!greyed) throw new Error(`the options of ${name} are not greyed`);
}
