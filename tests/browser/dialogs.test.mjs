// Dialogs drawn by the server: a dialog answered by clicking, a blocking message box whose
// answer the handler uses, and an exec() nested in a handler that runs inside another one.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useServerAndBrowser, widget } from './helpers.mjs';

const context = useServerAndBrowser(test);

async function shows(page, name, text) {
  await page.waitForFunction(([name, text]) => {
    const element = document.querySelector(`[data-name="${name}"]`);
    return element && element.textContent === text;
  }, [name, text]);
}

// The dialog's box: the outer element only holds the fixed cover and modal.
function box(page, name) {
  return page.locator(`[data-name="${name}"] .modal-content`);
}

async function openPage() {
  const page = await context.browser.newPage();
  await page.goto(context.server.url);
  return page;
}

test('a dialog answered by clicking reports through finished and leaves the page', async () => {
  const page = await openPage();
  await widget(page, 'open-dialog').click();
  await box(page, 'dialog').waitFor({ state: 'visible' });
  assert.equal(await page.locator('[data-name="dialog"] .modal-backdrop').count(), 1);
  await widget(page, 'dialog-ok').click();
  await shows(page, 'dialog-report', 'dialog: accepted');
  await widget(page, 'dialog').waitFor({ state: 'detached' });
  // Once more, cancelled this time: the page below works again in between.
  await widget(page, 'count-button').click();
  await shows(page, 'count', 'count: 1');
  await widget(page, 'open-dialog').click();
  await widget(page, 'dialog-cancel').click();
  await shows(page, 'dialog-report', 'dialog: rejected');
  await page.close();
});

test('a blocking message box hands the button pressed to the waiting handler', async () => {
  const page = await openPage();
  await widget(page, 'ask').click();
  // The handler waits, yet what it did before the question is already shown.
  await shows(page, 'answer', 'answer: waiting');
  await page.locator('.webui-dialog .modal-content:visible').getByRole('button', { name: 'No' }).click();
  await shows(page, 'answer', 'answer: no');
  await widget(page, 'ask').click();
  await page.locator('.webui-dialog .modal-content:visible').getByRole('button', { name: 'Yes' }).click();
  await shows(page, 'answer', 'answer: yes');
  await page.close();
});

test('an exec inside a handler inside an exec returns first, then the outer one continues', async () => {
  const page = await openPage();
  await widget(page, 'nested').click();
  await box(page, 'outer').waitFor({ state: 'visible' });
  await widget(page, 'open-inner').click();
  const inner = page.locator('.webui-dialog .modal-content:visible').filter({ hasText: 'Seguro' });
  await inner.getByRole('button', { name: 'Ok' }).click();
  await shows(page, 'inner-report', 'inner: ok');
  await widget(page, 'outer-ok').click();
  await shows(page, 'nested-report', 'nested: accepted after inner: ok');
  await widget(page, 'outer').waitFor({ state: 'detached' });
  await page.close();
});

// Escape cancels the dialog in front wherever the focus is: in its field, on its title after a
// click there, or on the page behind it; each press reaches the dialog once.
test('Escape closes the dialog whether its field, its title or nothing has the focus', async () => {
  const page = await openPage();
  const focusOn = {
    field: () => widget(page, 'dialog-text').focus(),
    title: () => page.locator('[data-name="dialog"] .modal-title').click(),
    nothing: () => page.evaluate(() => document.activeElement && document.activeElement.blur()),
  };
  for (const [where, focus] of Object.entries(focusOn)) {
    await widget(page, 'open-dialog').click();
    await box(page, 'dialog').waitFor({ state: 'visible' });
    await focus();
    await page.keyboard.press('Escape');
    await widget(page, 'dialog').waitFor({ state: 'detached' });
    await shows(page, 'dialog-report', 'dialog: rejected');
    assert.equal(await widget(page, 'dialog').count(), 0, where);
  }
  await page.close();
});
