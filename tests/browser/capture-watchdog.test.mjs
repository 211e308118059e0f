// The idle watchdog of the classification screens, with short times: a pre-classification
// page that stops answering (offline, so it never says goodbye) has its batch saved and
// released, and the batch opens again for another session; a new batch of the creation
// screen stays checked out however long its page is silent.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, useProgram } from './qmv-helpers.mjs';
import * as capture from './capture-helpers.mjs';
import * as dash from './dashboard-helpers.mjs';
import { PASSWORD, chooseOption, titleOf } from './dashboard-helpers.mjs';

const data = makeDataFolder();
const dashboardData = (...args) => dash.dashboardData(data, ...args);

// One watchdog tick is 51 steps of 2 ms; 51 ticks without a heartbeat release the batch.
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD, VARN_WORKSPACE_WATCHDOG_STEP_MS: '2', VARN_WORKSPACE_HEARTBEAT_MS: '200' },
  setUp: () => {
    dashboardData('users', PASSWORD);
    dashboardData('batches', 'IDLE', 'pre_class', '1');
  },
});

const locked = (batch) =>
  query(data, `SELECT count(*) FROM qmv_batch_locks WHERE lock_key LIKE '%\\${batch}'`)[0][0] === '1';

const { until } = capture;

async function openForPreclass(user, batch) {
  const page = await dash.openDashboard(run, user);
  await chooseOption(page, 'for_pre_class');
  await titleOf(page, batch).click();
  return page;
}

test('a silent pre-classification page loses its batch; a silent new batch is kept', async () => {
  const creating = await dash.openDashboard(run, 'operador');
  const created = await capture.createBatch(creating);
  assert.ok(locked(created), 'the new batch is checked out');
  await creating.context().setOffline(true);

  const classifying = await openForPreclass('editora', 'IDLE001');
  await named(classifying, 'qmk_screen_title').filter({ hasText: "Pre-clasificando lote 'IDLE001'" }).waitFor();
  assert.ok(locked('IDLE001'));
  await classifying.context().setOffline(true);

  await until(() => !locked('IDLE001'), 'the idle release of IDLE001');
  assert.ok(locked(created), 'the creation screen never releases its batch');
  assert.equal(capture.batchRow(data, 'IDLE001')[0], 'pre_class', 'released, not finished');

  const again = await openForPreclass('operador', 'IDLE001');
  await named(again, 'qmk_screen_title').filter({ hasText: "Pre-clasificando lote 'IDLE001'" }).waitFor();
  assert.equal(await named(again, 'qmk_pre_class_refused').count(), 0);
  for (const page of [again, classifying, creating]) await page.context().close();
});
