// The pre- and post-classification screens, reached through the dashboard's lists: finishing
// hands the batch to processing (states in the database) or marks its documents as
// post-classified, and a batch that cannot be opened (its folder gone) gives the refusal view
// with "Inicio" alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, useProgram } from './qmv-helpers.mjs';
import * as capture from './capture-helpers.mjs';
import * as dash from './dashboard-helpers.mjs';
import { PASSWORD, chooseOption, titleOf } from './dashboard-helpers.mjs';

const data = makeDataFolder();
const dashboardData = (...args) => dash.dashboardData(data, ...args);

const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    dashboardData('users', PASSWORD);
    dashboardData('batches', 'CLAS', 'pre_class', '2');
    dashboardData('batches', 'HELD', 'pre_class', '1');
    dashboardData('unfold', 'HELD001');
    dashboardData('batches', 'POST', 'post_class', '1');
  },
});

const batchRow = (name) => capture.batchRow(data, name);
const documentStates = (name) => capture.documentStates(data, name);
const activities = (activity) => capture.activities(data, activity);

test('pre-classification hands the batch to processing; a batch that cannot be opened is refused', async () => {
  const page = await dash.openDashboard(run, 'editora');
  await chooseOption(page, 'for_pre_class');
  await titleOf(page, 'CLAS001').click();
  await named(page, 'qmk_screen_title').filter({ hasText: "Pre-clasificando lote 'CLAS001' en trabajo 'Facturas'" })
    .waitFor();
  assert.equal((await named(page, 'qmk_pre_class_finish').textContent()).trim(), 'Finalizar preclasificación');
  await named(page, 'qmk_pre_class_home').waitFor();
  assert.equal(await named(page, 'qmk_pre_class_cancel').count(), 0);
  await saveScreenshot(page, 'capture-preclass');
  await named(page, 'qmk_pre_class_finish').click();
  await named(page, 'qmk_dashboard_refresh').waitFor();
  assert.equal(batchRow('CLAS001')[0], 'pre_class');
  assert.deepEqual(documentStates('CLAS001'), ['toprocess', 'toprocess']);
  assert.equal(activities('UserBatchPreclassificated').length, 1);

  await chooseOption(page, 'for_pre_class');
  await titleOf(page, 'HELD001').click();
  await named(page, 'qmk_pre_class_refused').waitFor();
  assert.equal((await named(page, 'qmk_pre_class_refused').textContent()).trim(),
    'El lote HELD001 esta bloqueado por otro proceso.');
  assert.equal(await named(page, 'qmk_pre_class_finish').count(), 0);
  await saveScreenshot(page, 'capture-refused');
  await named(page, 'qmk_pre_class_home').click();
  await named(page, 'qmk_dashboard_refresh').waitFor();
  await page.context().close();
});

test('post-classification marks every document post-classified and not processed', async () => {
  const page = await dash.openDashboard(run, 'operador');
  await chooseOption(page, 'for_post_class');
  await titleOf(page, 'POST001').click();
  await named(page, 'qmk_screen_title').filter({ hasText: "Pos-clasificando lote 'POST001' en trabajo 'Facturas'" })
    .waitFor();
  assert.equal((await named(page, 'qmk_pre_class_finish').textContent()).trim(), 'Finalizar posclasificación');
  await named(page, 'qmk_pre_class_finish').click();
  await named(page, 'qmk_dashboard_refresh').waitFor();
  assert.equal(batchRow('POST001')[0], 'post_class');
  assert.equal(capture.tree(data, 'POST001', 'sys_postclass'), 'true|true');
  assert.equal(capture.tree(data, 'POST001', 'sys_processed'), 'false|false');
  assert.equal(activities('UserBatchPosclassificated').length, 1);
  await page.context().close();
});
