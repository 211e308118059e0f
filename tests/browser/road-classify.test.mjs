// The road of one batch through both classification stages and the four programs: the
// administrator links the job folder, turns on its pre- and post-classification stages, takes
// the classification roles and gives it OCR, type detection and field reading; a multipage PDF
// and two TIFF pages uploaded on the batch creation screen make a batch that waits for pre-classification;
// finished there, the processing server reads it and it waits for post-classification;
// finished there, it waits for the operators, who verify it, and the output server delivers it
// to the test run's vsftpd. Each stage is checked in the database and in the dashboard's lists:
// a batch finished in one never comes back to it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { saveScreenshot, widget as named } from './helpers.mjs';
import { createBatch, upload, waitForCount, answerPdfOptions } from './capture-helpers.mjs';
import { listed, titleOf, chooseOption } from './dashboard-helpers.mjs';
import { CLASSIFICATION_ROLES, ROLES, batchesOf, documentStates, eventually, openAsAdmin } from './road-helpers.mjs';
import {
  JOB, assertDelivered, jobParams, makeFiles, readyJob, readyOutput, useRoad, verifyBatch,
} from './road-steps.mjs';

const FLOW = ['job_flow_pre_class_stage', 'job_flow_post_class_stage'];
// The dashboard's lists of the classification stages.
const CLASSIFICATION_LISTS = ['for_pre_class', 'for_post_class'];

const road = useRoad(test);
const state = {};

function batchState(name) {
  return batchesOf(road.station, road.jobId).find((row) => row[0] === name)?.[1];
}

// Waits until the batch is in `target`; every state seen on the way, in order, without repeats.
async function statesUntil(name, target, seconds) {
  const seen = [];
  await eventually(() => {
    const now = batchState(name);
    if (seen[seen.length - 1] !== now) seen.push(now);
    return now;
  }, (now) => now === target || now === 'processing_error', `the batch in ${target}`, seconds);
  return seen;
}

// The classification lists of the dashboard that show the batch.
async function classificationListsWith(page, name) {
  const lists = [];
  for (const list of CLASSIFICATION_LISTS) {
    if ((await listed(page, list)).some((title) => title.trim() === name)) lists.push(list);
  }
  return lists;
}

// The administrator opens the batch from the dashboard's list `list` and finishes the stage
// whose screen title starts with `title` with the button `finish`; back on the dashboard.
async function finishStage(list, name, title, finish) {
  const page = await openAsAdmin(road.web, '/Dashboard', 'qmk_dashboard_refresh');
  await chooseOption(page, list);
  await titleOf(page, name).click();
  await named(page, 'qmk_screen_title').filter({ hasText: `${title} lote '${name}' en trabajo '${JOB}'` }).waitFor();
  const button = named(page, 'qmk_pre_class_finish');
  assert.equal((await button.textContent()).trim(), finish);
  await saveScreenshot(page, `road-${list}`);
  await button.click();
  await named(page, 'qmk_dashboard_refresh').waitFor();
  return page;
}

test('the administrator readies the job with both classification stages', async () => {
  state.admin = await readyJob(road, { flow: FLOW, roles: [...ROLES, ...CLASSIFICATION_ROLES] });
  for (const key of FLOW) assert.equal(jobParams(road)[key], '1', key);
});

test('a multipage PDF and two TIFF pages uploaded into a new batch wait for pre-classification', async () => {
  assert.ok(state.admin, 'the job is ready');
  // Two TIFF pages and a PDF of three.
  const files = makeFiles(road, road.files);
  const page = await openAsAdmin(road.web, '/Dashboard', 'qmk_dashboard_refresh');
  state.name = await createBatch(page);
  await upload(page, files, { during: () => answerPdfOptions(page) });
  await waitForCount(page, 'qmk_status_images', 5);
  await named(page, 'qmk_pre_class_finish').click();
  await named(page, 'qmk_dashboard_refresh').waitFor();
  assert.equal(batchState(state.name), 'pre_class');
  const documents = documentStates(road.station, state.name);
  assert.ok(documents.length > 0 && documents.every((document) => document === 'topreclass'), documents.join());
  assert.deepEqual(await classificationListsWith(page, state.name), ['for_pre_class']);
  await page.context().close();
});

test('finished in pre-classification, the batch is processed and waits for post-classification', async () => {
  assert.ok(state.name, 'the batch waits for pre-classification');
  const page = await finishStage('for_pre_class', state.name, 'Pre-clasificando', 'Finalizar preclasificación');
  const seen = await statesUntil(state.name, 'post_class', 240);
  assert.equal(seen[seen.length - 1], 'post_class', JSON.stringify(seen));
  // Handed to the processing server ("created"), never back to pre-classification.
  assert.ok(!seen.includes('pre_class'), JSON.stringify(seen));
  const documents = documentStates(road.station, state.name);
  assert.ok(!documents.includes('topreclass'), documents.join());
  await page.context().close();
  const dashboard = await openAsAdmin(road.web, '/Dashboard', 'qmk_dashboard_refresh');
  assert.deepEqual(await classificationListsWith(dashboard, state.name), ['for_post_class']);
  await dashboard.context().close();
  state.processed = true;
});

test('finished in post-classification, the batch waits for the operators', async () => {
  assert.ok(state.processed, 'the batch waits for post-classification');
  const page = await finishStage('for_post_class', state.name, 'Pos-clasificando', 'Finalizar posclasificación');
  assert.equal(batchState(state.name), 'processed');
  assert.deepEqual(documentStates(road.station, state.name).filter((document) => document !== 'manual_index'), []);
  assert.deepEqual(await classificationListsWith(page, state.name), []);
  await page.context().close();
  state.postClassified = true;
});

test('the administrator sends the job\'s batches to the FTP server', async () => {
  assert.ok(state.postClassified, 'the batch is post-classified');
  await readyOutput(road, state.admin, state.name);
});

test('the operator verifies the batch and the output server delivers it', async () => {
  assert.ok(state.postClassified, 'the batch is post-classified');
  assert.match(await verifyBatch(road, state.name), /^(REF 471[12]|Page 1)$/);
  const activities = await assertDelivered(road, state.name, 5);
  for (const activity of ['UserBatchPreclassificated', 'BatchProcessed', 'UserBatchPosclassificated', 'BatchExported'])
    assert.ok(activities.includes(activity), JSON.stringify(activities));
  const page = await openAsAdmin(road.web, '/Dashboard', 'qmk_dashboard_refresh');
  assert.deepEqual(await classificationListsWith(page, state.name), []);
  await page.context().close();
});
