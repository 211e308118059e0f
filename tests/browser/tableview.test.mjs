// The table view of 10,000 rows: only a window of rows is drawn, scrolling to the end
// draws the last ones, a header click sorts, and a cell edited in place reaches the model.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useServerAndBrowser, widget } from './helpers.mjs';

const context = useServerAndBrowser(test);

async function openViews() {
  const page = await context.browser.newPage();
  await page.goto(`${context.server.url}?views=1`);
  await widget(page, 'table-view').locator('[data-r="0"]').waitFor();
  return page;
}

function cell(page, row, column) {
  return widget(page, 'table-view').locator(`[data-r="${row}"] [data-c="${column}"]`);
}

test('scrolling to the end draws the last rows and keeps the window small', async () => {
  const page = await openViews();
  const view = widget(page, 'table-view');
  assert.ok(await view.locator('[data-r]').count() < 100);
  await view.evaluate((element) => { element.scrollTop = element.scrollHeight; });
  await cell(page, 9999, 0).waitFor();
  assert.equal(await cell(page, 9999, 0).textContent(), 'row 9999');
  assert.equal(await cell(page, 9999, 1).textContent(), '1');
  await cell(page, 9999, 0).scrollIntoViewIfNeeded();
  assert.ok(await cell(page, 9999, 0).isVisible());
  assert.ok(await view.locator('[data-r]').count() < 100);
  assert.equal(await view.locator('[data-r="0"]').count(), 0);
  await page.close();
});

test('a header click sorts by that column, a second one reverses', async () => {
  const page = await openViews();
  const header = widget(page, 'table-view').locator('.webui-tv-header [data-c="1"]');
  await header.click();
  await page.waitForFunction(() => document.querySelector('[data-name="table-view"] [data-r="0"] [data-c="0"]').textContent === 'row 9999');
  assert.equal(await cell(page, 0, 1).textContent(), '1');
  await header.click();
  await page.waitForFunction(() => document.querySelector('[data-name="table-view"] [data-r="0"] [data-c="0"]').textContent === 'row 0');
  assert.equal(await cell(page, 0, 1).textContent(), '10000');
  await page.close();
});

test('a cell edited in place reaches the model, a click selects its row', async () => {
  const page = await openViews();
  await cell(page, 2, 0).click();
  await page.waitForFunction(() => document.querySelector('[data-name="table-report"]').textContent === 'selected: row 2');
  assert.ok(await widget(page, 'table-view').locator('[data-r="2"].table-active').isVisible());
  await cell(page, 3, 1).dblclick();
  const editor = cell(page, 3, 1).locator('input');
  await editor.waitFor();
  await editor.fill('42');
  await editor.press('Enter');
  await page.waitForFunction(() => document.querySelector('[data-name="table-report"]').textContent === 'edited: 3,1=42');
  await editor.waitFor({ state: 'detached' });
  assert.equal(await cell(page, 3, 1).textContent(), '42');
  await page.close();
});
