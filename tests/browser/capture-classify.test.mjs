// The pre- and post-classification screens, reached through the dashboard's lists: finishing
// hands the batch to processing (states in the database) or marks its documents as
// post-classified and moves it on by the job's flow, each time out of the list it came from;
// a batch made in the browser for a job with pre-classification waits in that list; a batch
// that cannot be opened (its folder gone) gives the refusal view with "Inicio" alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, useProgram } from './qmv-helpers.mjs';
import * as capture from './capture-helpers.mjs';
import * as dash from './dashboard-helpers.mjs';
import { PASSWORD, chooseOption, listed, titleOf } from './dashboard-helpers.mjs';

const data = makeDataFolder();
const dashboardData = (...args) => dash.dashboardData(data, ...args);
const files = mkdtempSync(path.join(tmpdir(), 'classify-pages-'));

const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    dashboardData('users', PASSWORD);
    dashboardData('batches', 'CLAS', 'pre_class', '2');
    dashboardData('batches', 'HELD', 'pre_class', '1');
    dashboardData('unfold', 'HELD001');
    dashboardData('batches', 'POST', 'post_class', '1');
    dashboardData('batches', 'SINE', 'pre_class', '1');
    dashboardData('entities', 'editora', 'E1', 'E2');
    dashboardData('pages', files, 'A', '2');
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
  assert.equal(batchRow('CLAS001')[0], 'created', 'the processing server takes created batches');
  assert.deepEqual(documentStates('CLAS001'), ['toprocess', 'toprocess']);
  assert.equal(activities('UserBatchPreclassificated').length, 1);
  assert.ok(!(await listed(page, 'for_pre_class')).some((title) => title.includes('CLAS001')), 'it left the list');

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
  // Its documents wait for data entry ("manual_index"), the job's next stage.
  assert.equal(batchRow('POST001')[0], 'processed');
  assert.equal(capture.tree(data, 'POST001', 'sys_postclass'), 'true|true');
  assert.equal(capture.tree(data, 'POST001', 'sys_processed'), 'false|false');
  assert.equal(activities('UserBatchPosclassificated').length, 1);
  assert.ok(!(await listed(page, 'for_post_class')).some((title) => title.includes('POST001')), 'it left the list');
  await page.context().close();
});

// The entity chosen for a new batch, remembered for the user's next one of the job.
const rememberedEntity = () => query(data, "SELECT p.value FROM qmv_user_params p JOIN qmv_users u ON u.id = " +
  "p.usr_id WHERE u.name = 'editora' AND p.property = 'entity_last_batch_created_Facturas'").map((row) => row[0]);

test('a batch made for a job with pre-classification waits in that list and leaves it for processing', async () => {
  dashboardData('param', 'job_flow_pre_class_stage', '1');
  const page = await dash.openDashboard(run, 'editora');
  const name = await capture.createBatch(page);
  await capture.upload(page, capture.filesIn(files, 'A'));
  await capture.waitForCount(page, 'qmk_status_images', 2);
  await named(page, 'qmk_pre_class_entity').locator('button').first().click();
  await named(page, 'qmk_entity_0').click();
  await named(page, 'qmk_pre_class_entity').filter({ hasText: 'E1 (Entidad E1)' }).waitFor();
  assert.deepEqual(rememberedEntity(), ['E1']);
  await named(page, 'qmk_pre_class_finish').click();
  await named(page, 'qmk_dashboard_refresh').waitFor();
  assert.equal(batchRow(name)[0], 'pre_class');
  assert.ok(documentStates(name).every((state) => state === 'topreclass'), documentStates(name).join());
  assert.ok((await listed(page, 'for_pre_class')).some((title) => title.includes(name)), 'it waits for pre-classification');

  // A batch of no entity classified meanwhile leaves the remembered entity as it was.
  await titleOf(page, 'SINE001').click();
  await named(page, 'qmk_pre_class_finish').filter({ hasText: 'Finalizar preclasificación' }).click();
  await named(page, 'qmk_dashboard_refresh').waitFor();
  assert.deepEqual(rememberedEntity(), ['E1']);
  await chooseOption(page, 'for_pre_class');

  await titleOf(page, name).click();
  await named(page, 'qmk_pre_class_finish').filter({ hasText: 'Finalizar preclasificación' }).click();
  await named(page, 'qmk_dashboard_refresh').waitFor();
  assert.equal(batchRow(name)[0], 'created');
  assert.ok(documentStates(name).every((state) => state === 'toprocess'), documentStates(name).join());
  assert.ok(!(await listed(page, 'for_pre_class')).some((title) => title.includes(name)), 'it left the list');
  await page.context().close();
});
