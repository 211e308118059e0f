// Opening batches from the dashboard's lists: pre- and post-classification batches in their
// screens, a batch to configure in the workspace's configuration mode, the list of batches
// waiting for the processing server (remembered as the in-process panel), and the counters
// recounted behind an open list without a reload.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, useProgram } from './qmv-helpers.mjs';
import * as dash from './dashboard-helpers.mjs';
import { PASSWORD, chooseOption, counter, titleOf, titles } from './dashboard-helpers.mjs';

const data = makeDataFolder();
const dashboardData = (...args) => dash.dashboardData(data, ...args);

// The counters are recounted 400 ms after each recount once a list is open.
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD, VARN_DASHBOARD_REFRESH_MS: '400' },
  setUp: () => {
    dashboardData('users', PASSWORD);
    dashboardData('batches', 'CLAS', 'pre_class', '2');
    dashboardData('batches', 'POST', 'post_class', '2');
    dashboardData('batches', 'CONF', 'processed', '2', '1');
    dashboardData('batches', 'PROC', 'created', '3');
  },
});

const openDashboard = (user) => dash.openDashboard(run, user);

test('pre- and post-classification batches open in their screens, and the last one opened is marked', async () => {
  const cases = [
    { option: 'for_pre_class', batch: 'CLAS002', path: '/preclass_batch', title: "Pre-clasificando lote 'CLAS002'" },
    { option: 'for_post_class', batch: 'POST001', path: '/posclass_batch', title: "Pos-clasificando lote 'POST001'" },
  ];
  for (const c of cases) {
    const page = await openDashboard('operador');
    await chooseOption(page, c.option);
    // These lists have no preview, statistics or progress bar.
    assert.equal(await named(page, 'dashboard_batch_preview').count(), 0, c.option);
    assert.equal(await named(page, 'dashboard_batch_stats').count(), 0, c.option);
    await titleOf(page, c.batch).click();
    await named(page, 'qmk_screen_title').filter({ hasText: c.title }).waitFor();
    assert.equal(new URL(page.url()).pathname, c.path);
    await saveScreenshot(page, `dashboard-open-${c.option}`);
    await page.context().close();

    // The next sign-in opens the same list, the batch opened last in "info".
    const again = await openDashboard('operador');
    await named(again, 'dashboard_options').locator(`tr.success [data-name="dashboard_option_${c.option}"]`).waitFor();
    await titleOf(again, c.batch).waitFor();
    assert.match(await titleOf(again, c.batch).locator('xpath=ancestor::tr[1]').getAttribute('class'), /info/);
    const other = c.option === 'for_pre_class' ? 'CLAS001' : 'POST002';
    assert.doesNotMatch((await titleOf(again, other).locator('xpath=ancestor::tr[1]').getAttribute('class')) ?? '',
      /info/);
    await again.context().close();
  }
});

test('an editor opens a batch to configure in the configuration mode of the workspace', async () => {
  const page = await openDashboard('editora');
  await chooseOption(page, 'for_config');
  assert.deepEqual((await titles(page).allTextContents()).map((text) => text.trim()), ['CONF001', 'CONF002']);
  await titleOf(page, 'CONF001').click();
  await named(page, 'qmk_indexview_title').waitFor({ timeout: 30000 });
  assert.equal((await named(page, 'qmk_indexview_title').textContent()).trim(),
    "Configurar lote 'CONF001' del trabajo 'Facturas'");
  assert.equal(new URL(page.url()).pathname, '/IndexView');
  await saveScreenshot(page, 'dashboard-open-config');
  await page.context().close();
});

test('the batches waiting for processing are listed; the option is remembered as the in-process panel', async () => {
  const page = await openDashboard('operador');
  assert.equal(await counter(page, 'for_process'), '3');
  await chooseOption(page, 'for_process');
  assert.deepEqual((await titles(page).allTextContents()).map((text) => text.trim()), ['PROC001', 'PROC002', 'PROC003']);
  const description = titleOf(page, 'PROC001').locator('xpath=ancestor::td[1]');
  assert.match(await description.textContent(), /2 documento\(s\) necesitan procesado/);
  assert.equal(await named(page, 'dashboard_batch_preview').count(), 0);
  // Such a batch has no screen to open: its title leads to the start page, which opens the
  // remembered option.
  await titleOf(page, 'PROC001').click();
  await named(page, 'dashboard_options').locator('tr.success [data-name="dashboard_option_in_process"]').waitFor();
  await page.context().close();

  const again = await openDashboard('operador');
  await named(again, 'dashboard_options').locator('tr.success [data-name="dashboard_option_in_process"]').waitFor();
  assert.match(await named(again, 'dashboard_options').locator('tr.success').textContent(), /Lote\(s\) en proceso/);
  assert.equal(await named(again, 'dashboard_search').count(), 0);
  await again.context().close();
});

test('the counters are recounted behind an open list, without a reload', async () => {
  const page = await openDashboard('lector');
  await named(page, 'dashboard_help_greeting').waitFor();
  assert.equal(await counter(page, 'for_correction'), '2');
  dashboardData('batches', 'NUEVO', 'processed', '1');
  // The help panel opened at the start does not start the recount: the counter stays as built.
  await page.waitForTimeout(1500);
  assert.equal(await counter(page, 'for_correction'), '2');

  await chooseOption(page, 'for_correction');
  assert.equal(await titles(page).count(), 3, 'the list is fetched anew');
  const box = await named(page, 'dashboard_search').elementHandle();
  await page.waitForFunction(() =>
    document.querySelector('[data-name="dashboard_count_for_correction"]').textContent.trim() === '3');
  dashboardData('batches', 'OTRO', 'processed', '2');
  await page.waitForFunction(() =>
    document.querySelector('[data-name="dashboard_count_for_correction"]').textContent.trim() === '5');
  assert.equal(await box.evaluate((element) => element.isConnected), true, 'the same screen');
  await page.context().close();
});
