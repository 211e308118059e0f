// The road of one batch through the four programs with the browser's batch creation screen in
// place of the hot folder: the administrator links the job folder and gives it OCR, type
// detection and field reading; a multipage PDF and two TIFF pages uploaded into a new batch
// and the batch finished; the processing server reads it; the FTP module of the test run's
// vsftpd linked into the job's output chain; the operator verifies and finishes the batch; the
// output server delivers it, and the dashboard, the batch list and the activity log show it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { widget as named } from './helpers.mjs';
import { createBatch, upload, waitForCount } from './capture-helpers.mjs';
import { openAsAdmin } from './road-helpers.mjs';
import { assertDelivered, makeFiles, processedBatches, readyJob, readyOutput, useRoad, verifyBatch } from './road-steps.mjs';

const road = useRoad(test);
const state = {};

test('the administrator readies the job in the job list: processing', async () => {
  state.admin = await readyJob(road);
});

test('three files uploaded on the batch creation screen become a processed batch', async () => {
  assert.ok(state.admin, 'the job is ready');
  const files = makeFiles(road, road.files);
  const page = await openAsAdmin(road.web, '/Dashboard', 'qmk_dashboard_refresh');
  state.name = await createBatch(page);
  await upload(page, files, {
    during: async () => {
      const dialog = named(page, 'qmk_pdf_dialog').locator('.modal-content');
      await dialog.waitFor();
      await dialog.locator('[data-name="qmk_dialog_ok"]').click();
      await dialog.waitFor({ state: 'detached' });
    },
  });
  await waitForCount(page, 'qmk_status_images', 5);
  await named(page, 'qmk_pre_class_finish').click();
  await named(page, 'qmk_dashboard_refresh').waitFor();
  await page.context().close();
  const [batch] = await processedBatches(road, 1);
  assert.equal(batch[0], state.name);
  assert.notEqual(batch[1], 'processing_error');
  assert.equal(batch[3], '5');
});

test('the administrator sends the job\'s batches to the FTP server', async () => {
  await readyOutput(road, state.admin, state.name);
});

test('the operator verifies the batch in the workspace and finishes it', async () => {
  assert.match(await verifyBatch(road, state.name), /^(REF 471[12]|Page 1)$/);
});

test('the output server delivers the batch; dashboard, batch list and activity log show it', async () => {
  const activities = await assertDelivered(road, state.name, 5);
  for (const activity of ['BatchProcessed', 'BatchExported'])
    assert.ok(activities.includes(activity), JSON.stringify(activities));
});
