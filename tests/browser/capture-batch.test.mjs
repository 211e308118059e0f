// The batch creation screen, reached through the dashboard's create panel: a new batch named
// by the job or by the user, files uploaded into it (the new pages selected), the finish with
// the states written to the database, and the cancellation of a new batch.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { assertScreen, saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, useProgram } from './qmv-helpers.mjs';
import * as capture from './capture-helpers.mjs';
import * as dash from './dashboard-helpers.mjs';
import { PASSWORD } from './dashboard-helpers.mjs';

const data = makeDataFolder();
const dashboardData = (...args) => dash.dashboardData(data, ...args);
const files = mkdtempSync(path.join(tmpdir(), 'capture-pages-'));

const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    dashboardData('users', PASSWORD);
    dashboardData('pages', files, 'A', '5');
    dashboardData('pages', files, 'B', '3');
  },
});

const pages = (prefix) => capture.filesIn(files, prefix);
const { createBatch, upload, statusCount } = capture;

const batchRow = (name) => capture.batchRow(data, name);
const documentStates = (name) => capture.documentStates(data, name);
const activities = (activity) => capture.activities(data, activity);

test('a new batch takes uploaded files, selects exactly the new pages and is handed to processing', async () => {
  const page = await dash.openDashboard(run, 'operador');
  const name = await createBatch(page);
  assert.match(name, /^\d{8}_\d{6}$/);
  assert.deepEqual(batchRow(name).slice(0, 1), ['increation']);
  assert.deepEqual(query(data, `SELECT u.name FROM qmv_batches_status b JOIN qmv_users u ON u.id = b.id_owner
    WHERE b.batch_name = '${name}'`), [['operador']], 'the user who makes the batch owns it');
  assert.ok(await named(page, 'qmk_pre_class_finish').isDisabled(), 'nothing to finish in an empty batch');
  assert.equal(await named(page, 'qmk_pre_class_home').count(), 0, 'no way home but finish or cancel');
  await upload(page, pages('A'));
  await page.waitForFunction(() => /5/.test(document.querySelector('[data-name="qmk_status_images"]').textContent));
  assert.equal(await statusCount(page, 'qmk_status_selected'), '5', await named(page, 'qmk_pre_class_worktoolbar').innerHTML());
  await upload(page, pages('B'));
  await page.waitForFunction(() => /8/.test(document.querySelector('[data-name="qmk_status_images"]').textContent));
  assert.equal(await statusCount(page, 'qmk_status_selected'), '3', 'only the three new pages are selected');
  for (const viewport of [{ width: 1280, height: 720 }, { width: 1920, height: 1080 }]) {
    await page.setViewportSize(viewport);
    await assertScreen(page, {
      title: named(page, 'qmk_screen_title'),
      strip: named(page, 'qmk_pre_class_strip'),
      canvas: named(page, 'qmk_pre_class_canvas'),
    }, { fill: false });
    await saveScreenshot(page, `capture-batch-${viewport.width}`);
  }
  assert.equal(await named(page, 'qmk_pre_class_finish').isDisabled(), false);
  await named(page, 'qmk_pre_class_finish').click();
  await named(page, 'qmk_dashboard_refresh').waitFor();
  assert.equal(batchRow(name)[0], 'created');
  const states = documentStates(name);
  assert.ok(states.length >= 1);
  assert.ok(states.every((state) => state === 'toprocess'), states.join());
  assert.deepEqual(activities('UserBatchCreated'), [['1', 'batch'], ['1', 'job'], ['5', 'user']]);
  await page.context().close();
});

test('a typed name is followed by the automatic name, and cancelling deletes the batch', async () => {
  dashboardData('nameable');
  const page = await dash.openDashboard(run, 'operador');
  await named(page, 'dashboard_option_create_batches').click();
  await named(page, 'dashboard_create_job').filter({ hasText: '"Facturas"' }).click();
  await named(page, 'batchname_edit').fill('NUEVO 1');
  await named(page, 'batchname_edit').press('End');
  await page.waitForFunction(() => !document.querySelector('[data-name="batchname_ok"]').disabled);
  await named(page, 'batchname_ok').click();
  await named(page, 'qmk_screen_title').waitFor();
  const name = (await named(page, 'qmk_screen_title').textContent()).match(/Creando lote '([^']+)'/)[1];
  assert.match(name, /^NUEVO 1 \d{8}_\d{6}$/);
  assert.equal(batchRow(name)[0], 'increation');
  await named(page, 'qmk_pre_class_cancel').click();
  await named(page, 'qmk_dashboard_refresh').waitFor();
  assert.equal(batchRow(name), undefined, 'the batch is gone');
  assert.equal(activities('UserBatchCanceled').length, 2);
  await page.context().close();
  dashboardData('param', 'input_allow_set_batches_name', '0');
});
