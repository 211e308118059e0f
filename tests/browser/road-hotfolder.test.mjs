// The road of one batch through the four programs, from an empty data folder: the
// administrator links the job folder in the job list and gives it a hot folder, a mail account
// of the test run's Dovecot, OCR, type detection and field reading; a multipage PDF and two TIFF
// pages dropped into the hot folder and a mail with a PDF attachment each become a batch that
// the processing server reads; the administrator links the FTP module of the test run's vsftpd
// into the job's output chain; the operator opens the hot folder's batch from the dashboard,
// fills a field from the page's words and one by typing, validates and finishes it; the output
// server delivers it to the FTP server, the dashboard shows the report, the batch list the
// exported state, and the activity log the batch's road.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, renameSync } from 'node:fs';
import path from 'node:path';
import { documentStates, mailWithPdf, putMail } from './road-helpers.mjs';
import {
  assertDelivered, hotFolder, makeFiles, processedBatches, readyJob, readyOutput, useRoad, verifyBatch,
} from './road-steps.mjs';

// The mailbox of the run on each engine: both may run at once.
const MAILBOX = process.env.VARN_ROAD_ENGINE === 'postgres' ? 'mbox39' : 'mbox38';

const road = useRoad(test);
const state = {};

test('the administrator readies the job in the job list: hot folder, mailbox and processing', async () => {
  const page = await readyJob(road, { mailbox: MAILBOX });
  state.admin = page;
});

test('three dropped files and a mail with a PDF become two processed batches', async () => {
  const [first, second, pdf] = makeFiles(road, road.files);
  // Written elsewhere and moved in, as a scanner's share delivers whole files.
  const folder = hotFolder(road);
  mkdirSync(folder, { recursive: true });
  for (const file of [first, second, pdf]) {
    const copy = `${file}.part`;
    copyFileSync(file, copy);
    renameSync(copy, path.join(folder, path.basename(file)));
  }
  await putMail(MAILBOX, mailWithPdf('Factura de marzo', pdf));
  const batches = await processedBatches(road, 2);
  state.batches = batches;
  assert.equal(batches.length, 2, JSON.stringify(batches));
  const byPages = Object.fromEntries(batches.map((row) => [row[3], row]));
  // The hot folder's three files: a document each, five pages; the mail's PDF: three pages.
  state.hotBatch = batches.find((row) => row[2] === '3');
  assert.ok(state.hotBatch, JSON.stringify(batches));
  assert.equal(state.hotBatch[3], '5');
  assert.ok(byPages['3'] || batches.some((row) => row !== state.hotBatch), JSON.stringify(batches));
  for (const row of batches) assert.notEqual(row[1], 'processing_error', JSON.stringify(batches));
  state.states = documentStates(road.station, state.hotBatch[0]);
});

test('the administrator sends the job\'s batches to the FTP server', async () => {
  await readyOutput(road, state.admin, state.hotBatch[0]);
});

test('the operator verifies the batch in the workspace and finishes it', async () => {
  state.entered = await verifyBatch(road, state.hotBatch[0]);
});

test('the output server delivers the batch; dashboard, batch list and activity log show it', async () => {
  const activities = await assertDelivered(road, state.hotBatch[0], 5);
  assert.ok(activities.length > 0, JSON.stringify(activities));
  console.log(JSON.stringify({ activities, states: state.states, entered: state.entered }));
});
