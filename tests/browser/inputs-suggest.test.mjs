// The suggestion popup under a line edit: the server refills the model for the typed
// text and the popup shows the matches, highlighted; mouse and keyboard pick one, which
// lands in the edit and reaches activated; Escape and leaving the edit close the list.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useServerAndBrowser, widget } from './helpers.mjs';

const context = useServerAndBrowser(test);

async function openPage() {
  const page = await context.browser.newPage();
  await page.goto(`${context.server.url}inputs`);
  await widget(page, 'city').waitFor();
  return page;
}

const rows = (page) => page.locator('.webui-suggest .webui-suggest-row');
const report = (page) => widget(page, 'city-report');

async function reportIs(page, text) {
  await page.waitForFunction((expected) => document.querySelector('[data-name="city-report"]').textContent === expected, text);
}

test('typing filters on the server and shows the word matches highlighted; a click picks one', async () => {
  const page = await openPage();
  await widget(page, 'city').pressSequentially('c');
  await rows(page).first().waitFor();
  assert.deepEqual(await rows(page).allTextContents(), ['Ciudad Real', 'Santa Cruz']);
  assert.equal(await rows(page).nth(1).innerHTML(), 'Santa <b>C</b>ruz');
  assert.equal(await report(page).textContent(), 'filtered: c');
  await widget(page, 'city').pressSequentially('r');
  await page.waitForFunction(() => document.querySelectorAll('.webui-suggest-row').length === 1);
  assert.equal(await rows(page).first().innerHTML(), 'Santa <b>Cr</b>uz');
  await rows(page).first().click();
  await reportIs(page, 'activated: Santa Cruz -> Santa Cruz');
  assert.equal(await widget(page, 'city').inputValue(), 'Santa Cruz');
  assert.equal(await rows(page).count(), 0);
  await page.close();
});

test('arrows and Enter pick from the keyboard; Escape and leaving the edit close the list', async () => {
  const page = await openPage();
  const edit = widget(page, 'city');
  await edit.pressSequentially('b');
  await rows(page).first().waitFor();
  assert.deepEqual(await rows(page).allTextContents(), ['Barcelona', 'Bilbao', 'Burgos']);
  await edit.press('ArrowDown');
  await edit.press('ArrowDown');
  assert.equal(await page.locator('.webui-suggest-row.active').textContent(), 'Bilbao');
  await edit.press('Enter');
  await reportIs(page, 'activated: Bilbao -> Bilbao');
  assert.equal(await edit.inputValue(), 'Bilbao');
  // The edit drawn again with the value keeps the focus, so typing goes on there.
  assert.equal(await page.evaluate(() => document.activeElement.dataset.name), 'city');

  await edit.fill('');
  await edit.pressSequentially('m');
  await rows(page).first().waitFor();
  await edit.press('Escape');
  assert.equal(await rows(page).count(), 0);
  await widget(page, 'city-visible').click();
  await reportIs(page, 'closed');  // events go in order: an Escape sent before would show by now
  assert.equal(await widget(page, 'city-escapes').textContent(), 'escapes: 0');
  await edit.press('Escape');  // with the list closed, Escape is the page's again
  await page.waitForFunction(() => document.querySelector('[data-name="city-escapes"]').textContent === 'escapes: 1');

  await edit.fill('');
  await edit.pressSequentially('ma');
  await rows(page).first().waitFor();
  assert.deepEqual(await rows(page).allTextContents(), ['Madrid', 'Manresa']);
  await widget(page, 'date-typed').locator('input').focus();
  await rows(page).first().waitFor({ state: 'detached' });
  await widget(page, 'city-visible').click();
  await reportIs(page, 'closed');
  await page.close();
});

test('the drop-down icon lists the whole model for the current text', async () => {
  const page = await openPage();
  const edit = widget(page, 'city');
  const box = await edit.boundingBox();
  await edit.click({ position: { x: box.width - 8, y: box.height / 2 } });
  await rows(page).first().waitFor();
  assert.equal(await rows(page).count(), 7);
  await page.close();
});
