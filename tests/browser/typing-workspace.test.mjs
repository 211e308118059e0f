// Data entry in the verification workspace as an operator types it, against a server that
// answers every event 300 ms late: 30 ms a key with Tab between the fields and Enter to
// validate, PageDown between pages, and every key in the field it was typed in, in the
// batch on disk once the operator leaves.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { assertStateColour, startBrowser } from './helpers.mjs';
import { makeDataFolder, startProgram } from './qmv-helpers.mjs';
import { slowServerArgs, typeLikePerson, waitForQuiet } from './typing-helpers.mjs';
import { named, newestTree, openBatch, verifyData } from './verify-workspace-helpers.mjs';

const data = makeDataFolder();
let server;
let browser;
let batchKey;

test.before(async () => {
  server = await startProgram(data, { args: slowServerArgs(300) });
  browser = await startBrowser();
  batchKey = verifyData(data, 'ana', 'Ana-pass-1');
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  data.remove();
});

const values = (page) => page.evaluate(() => ['Referencia', 'Fecha', 'Importe']
  .map((name) => document.querySelector(`[data-name="field_${name}"]`).value));
const focused = (page) => page.evaluate(() => document.activeElement && document.activeElement.dataset.name);

test('fields typed at 30 ms a key with Tab and Enter keep every key, in their fields', async () => {
  const page = await openBatch(browser, server, data, 'ana', batchKey,
    { viewport: { width: 1280, height: 720 } });
  await named(page, 'qmk_main_toolbar').waitFor({ timeout: 30000 });
  // The active mouse mode shows its state colour, not the toolbar's light grey.
  await assertStateColour(page.locator('.btn.btn-success').first(), 'the active mouse mode');
  await named(page, 'field_Referencia').click();
  await waitForQuiet(page);

  await typeLikePerson(page, 'F-2024-001\t15/03/2024\t12.50', { delay: 30 });
  assert.deepEqual(await values(page), ['F-2024-001', '15/03/2024', '12.50']);
  await waitForQuiet(page);
  assert.deepEqual(await values(page), ['F-2024-001', '15/03/2024', '12.50']);
  assert.equal(await focused(page), 'field_Importe');

  // Enter validates; in the next document the operator goes on at once, PageDown on the way,
  // before the server has answered.
  await typeLikePerson(page, '\n', { delay: 100 });
  await page.locator('text=DocStatus="user_indexed"').waitFor({ timeout: 20000 });
  await named(page, 'qmk_btn_next_doc').click();
  await page.waitForFunction(() => document.querySelector('[data-name="field_Referencia"]').value === '');
  await named(page, 'field_Referencia').click();
  await typeLikePerson(page, '{PageDown}R-2\t13/01/2001', { delay: 30 });
  await waitForQuiet(page);
  assert.deepEqual((await values(page)).slice(0, 2), ['R-2', '13/01/2001']);
  assert.equal(await focused(page), 'field_Fecha');

  await named(page, 'qmk_btn_home').click();
  await named(page, 'qmk_error_screen').waitFor({ timeout: 20000 });
  const tree = newestTree(data, 'LOTE001');
  for (const typed of ['F-2024-001', '12.50', 'R-2']) assert.ok(tree.includes(typed), `${typed} in ${tree}`);
  assert.ok(/2024-03-15|15\/03\/2024/.test(tree), tree);
  assert.ok(/2001-01-13|13\/01\/2001/.test(tree), tree);
  await page.context().close();
});
