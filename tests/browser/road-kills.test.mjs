// The road of one batch with each server killed in the middle and started again: the
// processing server during OCR, the output server during the FTP delivery (both at their kill
// points, after the first page read and the second file sent), and the web server while the
// operator types. Nothing is lost: the batch is processed once and delivered once, with no
// file twice on the FTP server, and the values the operator saved are there after the restart.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { once } from 'node:events';
import { widget as named } from './helpers.mjs';
import { batchesOf, documentStates, eventually, startBatchServer } from './road-helpers.mjs';
import {
  JOB, assertDelivered, deliveredFiles, documentCount, dropIntoHotFolder, makeFiles, savedBatchText, openForCorrection,
  processedBatches, readyJob, readyOutput, referenceFromWords, typeNote, useRoad, validate,
} from './road-steps.mjs';

const road = useRoad(test, {
  only: { varn_proc_server: { VARN_PASS_KILL_AT: 'OCR:1' }, varn_out_server: { VARN_OUTPUT_KILL_AT: 'sent:2' } },
});
const state = {};

function activityCount(batch, activity) {
  return road.station.query('SELECT COUNT(*) FROM qmv_user_activity a JOIN qmv_batches_status b ' +
    `ON b.id_batch = a.to_obj_id WHERE b.batch_name = '${batch}' AND a.activity = '${activity}'`)[0][0];
}

// The web server killed as a crash would, with the operator's page open, and started again.
async function restartWeb(page) {
  await road.programs.web.kill();
  await page.context().close();
  road.programs.web = await road.programs.startWeb();
  road.web.url = road.programs.web.url;
}

// Once the batch server has ended by itself.
async function ended(program) {
  const { child } = road.programs[program];
  if (child.exitCode === null && child.signalCode === null) await once(child, 'exit');
}

// The server ended at its kill point; a new one, without it, takes over.
async function restartAfterKill(program) {
  await ended(program);
  const { child } = road.programs[program];
  assert.equal(child.signalCode, 'SIGKILL', `${program} ended at its kill point`);
  road.programs[program] = await startBatchServer(road.station, program, road.env);
}

test('the processing server killed during OCR reads the batch once after its restart', async () => {
  state.admin = await readyJob(road, { hotFolder: true });
  dropIntoHotFolder(road, makeFiles(road, road.files));
  await ended('varn_proc_server');
  const [claimed] = batchesOf(road.station, road.jobId);
  assert.equal(claimed[1], 'in_process', 'killed with the batch in its hands');
  await restartAfterKill('varn_proc_server');
  const [batch] = await processedBatches(road, 1);
  state.batch = batch[0];
  assert.deepEqual(batch.slice(2), ['3', '5'], 'no document or page twice');
  assert.equal(activityCount(state.batch, 'BatchProcessed'), '1');
});

test('the web server killed while the operator types keeps the values saved before', async () => {
  assert.ok(state.batch, 'the batch is processed');
  await readyOutput(road, state.admin, state.batch);
  let page = await openForCorrection(road, state.batch);
  const reference = await referenceFromWords(page);
  await typeNote(page, 'Revisado 1');
  await validate(page, false);
  // Leaving the batch saves it; the operator comes back to it and types.
  await named(page, 'qmk_btn_home').click();
  await named(page, 'qmk_main_toolbar').waitFor({ state: 'detached', timeout: 30000 });
  await page.context().close();
  page = await openForCorrection(road, state.batch);
  await typeNote(page, 'Sin guardar');
  await restartWeb(page);
  // What the operator validated before the kill is saved in the batch's folder.
  const saved = savedBatchText(road, state.batch);
  assert.match(saved, new RegExp(reference));
  assert.match(saved, /Revisado 1/);
  // The batch opens again on the first document still to index.
  page = await openForCorrection(road, state.batch);
  assert.equal(await named(page, 'field_Notas').inputValue(), '');

  // Killed right after a validation, with no leaving since: the document is validated in the
  // folder and in its row, and the batch opens on the next one.
  await typeNote(page, 'Revisado 2');
  await named(page, 'qmk_btn_validate').click();
  await page.waitForFunction(() => document.querySelector('[data-name="qmk_btn_validate"]').classList
    .contains('btn-success'));
  await restartWeb(page);
  assert.match(savedBatchText(road, state.batch), /Revisado 2/);
  assert.deepEqual(documentStates(road.station, state.batch).slice(0, 2), ['user_indexed', 'user_indexed']);
  page = await openForCorrection(road, state.batch);
  assert.equal(await named(page, 'field_Notas').inputValue(), '');
  const documents = documentCount(road, state.batch);
  for (let n = 3; n <= documents; n += 1) {
    await typeNote(page, `Revisado ${n}`);
    await validate(page, n === documents);
  }
  state.finished = true;
  await page.context().close();
});

test('the output server killed during the delivery delivers the batch once after its restart', async () => {
  assert.ok(state.finished, 'the operator finished the batch');
  await ended('varn_out_server');
  assert.equal(deliveredFiles(road, state.batch).length, 2, 'killed after the second file');
  await restartAfterKill('varn_out_server');
  await assertDelivered(road, state.batch, 5);
  assert.equal(activityCount(state.batch, 'BatchExported'), '1');
  assert.equal(activityCount(state.batch, 'BatchProcessed'), '1');
  await eventually(() => batchesOf(road.station, road.jobId).length, (count) => count === 1, `one batch of ${JOB}`);
});
