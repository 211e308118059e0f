// The batch list ("/Batches"): the toolbar by the user's rights, all actions disabled
// without a selection, the search with its mark and its return on the next visit, the
// header sort kept across visits, paging on scroll, a batch's state set by an
// administrator rewriting its documents, and opening a batch in the workspace.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { assertScreen, saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, useProgram } from './qmv-helpers.mjs';
import * as dash from './dashboard-helpers.mjs';
import { PASSWORD } from './dashboard-helpers.mjs';
import { firstColumn, openScreen } from './users-admin-helpers.mjs';

const data = makeDataFolder();
const testData = (...args) => dash.dashboardData(data, ...args);

const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    testData('users', PASSWORD);
    testData('batches', 'LOTE', 'processed', '90');
    testData('batches', 'FALLO', 'processing_error', '3');
  },
});

const open = (user, password = PASSWORD) => openScreen(run, user, password, { path: '/Batches', ready: 'batches_grid' });

function batchNames(page) {
  return named(page, 'batches_grid').locator('[data-r] [data-c="1"]').allTextContents()
    .then((texts) => texts.map((text) => text.trim()));
}

test('each kind of user gets the actions of its rights, all disabled without a selection', async () => {
  const everybody = ['batches_refresh', 'batches_open', 'batches_request', 'batches_search'];
  const cases = [
    { user: 'operador', password: PASSWORD, shown: everybody, hidden: ['batches_delete', 'batches_set_status'] },
    { user: 'editora', password: PASSWORD, shown: [...everybody, 'batches_delete'], hidden: ['batches_set_status'] },
    { user: 'admin', password: ADMIN_PASSWORD, hidden: [],
      shown: [...everybody, 'batches_delete', 'batches_view_status', 'batches_view_log', 'batches_set_status',
        'batches_maintenance'] },
  ];
  for (const c of cases) {
    const page = await open(c.user, c.password);
    for (const name of c.shown) assert.equal(await named(page, name).count(), 1, `${c.user}: ${name}`);
    for (const name of c.hidden) assert.equal(await named(page, name).count(), 0, `${c.user}: ${name}`);
    for (const name of c.shown.filter((n) => !['batches_refresh', 'batches_search', 'batches_maintenance'].includes(n)))
      assert.equal(await named(page, name).isDisabled(), true, `${c.user}: ${name} disabled`);
    await assertScreen(page, { toolbar: named(page, 'batches_toolbar'), grid: named(page, 'batches_grid') },
      { fill: false });
    await saveScreenshot(page, `batches-list-${c.user}`);
    await page.context().close();
  }
});

test('the search narrows the grid, is marked and comes back on the next visit', async () => {
  const page = await open('operador');
  await named(page, 'batches_search').fill('ERROR');
  await page.waitForFunction(() => {
    const cells = [...document.querySelectorAll('[data-name="batches_grid"] [data-r] [data-c="1"]')];
    return cells.length === 3;
  });
  assert.deepEqual((await batchNames(page)).sort(), ['FALLO001', 'FALLO002', 'FALLO003']);
  assert.match(await named(page, 'batches_search').getAttribute('class'), /btn-warning/);
  await saveScreenshot(page, 'batches-list-search');
  await page.context().close();
  const again = await open('operador');
  assert.equal(await named(again, 'batches_search').inputValue(), 'error');
  assert.equal((await batchNames(again)).length, 3);
  await named(again, 'batches_refresh').click();
  await again.waitForFunction(() =>
    document.querySelectorAll('[data-name="batches_grid"] [data-r]').length > 3);
  assert.equal(await named(again, 'batches_search').inputValue(), '');
  await again.context().close();
});

test('a header click sorts, is kept across visits, and scrolling adds the next page', async () => {
  const page = await open('editora');
  await named(page, 'batches_grid').locator('.webui-tv-hcell[data-c="1"]').click();
  await page.waitForFunction(() => {
    const cell = document.querySelector('[data-name="batches_grid"] [data-r="0"] [data-c="1"]');
    return cell && cell.textContent.trim() === 'FALLO001';
  });
  await page.context().close();
  const again = await open('editora');
  assert.equal((await batchNames(again))[0], 'FALLO001');
  assert.match(await again.locator('.webui-tv-hcell[data-c="1"]').textContent(), /▲/);
  // 93 batches: the first page holds 70, the bottom of the scrolled grid the last one.
  // The grid grows as it is scrolled: scroll to its bottom until the last batch shows.
  const lastShown = () => again.evaluate(() => [...document.querySelectorAll(
    '[data-name="batches_grid"] [data-r] [data-c="1"]')].some((cell) => cell.textContent.trim() === 'LOTE090'));
  for (let i = 0; i < 20 && !(await lastShown()); ++i) {
    await named(again, 'batches_grid').evaluate((element) => { element.scrollTop = element.scrollHeight; });
    await again.waitForTimeout(300);
  }
  assert.equal(await lastShown(), true);
  await again.context().close();
});

test('an administrator sets "post_class": every document of the batch goes to "topostclass"', async () => {
  const page = await open('admin', ADMIN_PASSWORD);
  await named(page, 'batches_search').fill('LOTE007');
  await page.waitForFunction(() =>
    document.querySelectorAll('[data-name="batches_grid"] [data-r]').length === 1);
  await named(page, 'batches_grid').locator('[data-r="0"] [data-c="1"]').click();
  await named(page, 'batches_set_status').click();
  await named(page, 'batches_new_status').selectOption('post_class');
  await saveScreenshot(page, 'batches-list-set-status');
  await named(page, 'batches_dialog_accept').click();
  await page.waitForFunction(() => {
    const cell = document.querySelector('[data-name="batches_grid"] [data-r="0"] [data-c="8"]');
    return cell && cell.textContent.trim() === 'post_class';
  });
  const states = query(data, "SELECT d.doc_status FROM qmv_doc_status d JOIN qmv_batches_status b " +
    "ON b.id_batch = d.id_batch WHERE b.batch_name = 'LOTE007'").map((row) => row[0]);
  assert.deepEqual(states, ['topostclass', 'topostclass']);
  await page.context().close();
});

test('opening a batch goes to the workspace and stores it as the last opened one', async () => {
  const page = await open('operador');
  await named(page, 'batches_search').fill('LOTE003');
  await page.waitForFunction(() =>
    document.querySelectorAll('[data-name="batches_grid"] [data-r]').length === 1);
  await named(page, 'batches_grid').locator('[data-r="0"] [data-c="1"]').click();
  await named(page, 'batches_open').click();
  await page.waitForFunction(() => !document.querySelector('[data-name="batches_grid"]'), null, { timeout: 20000 });
  const stored = query(data, "SELECT p.value FROM qmv_user_params p JOIN qmv_users u ON u.id = p.usr_id " +
    "WHERE u.name = 'operador' AND p.property = 'lastopenedbatch'").map((row) => row[0]);
  assert.equal(stored.length, 1);
  assert.match(stored[0], /\\LOTE003$/);
  await page.context().close();
});
