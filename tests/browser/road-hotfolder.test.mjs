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
import { documentStates, mailWithPdf, putMail } from './road-helpers.mjs';
import {
  assertDelivered, dropIntoHotFolder, makeFiles, processedBatches, readyJob, readyOutput, useRoad, verifyBatch,
} from './road-steps.mjs';

// The mailbox of the run on each engine: both may run at once.
// mbox10 … mbox42 belong to the mail import's own tests.
const MAILBOX = process.env.VARN_ROAD_ENGINE === 'postgres' ? 'mbox44' : 'mbox43';

const road = useRoad(test);
const state = {};

test('the administrator readies the job in the job list: hot folder, mailbox and processing', async () => {
  const page = await readyJob(road, { hotFolder: true, mailbox: MAILBOX });
  state.admin = page;
});

test('three dropped files and a mail with a PDF become two processed batches', async () => {
  assert.ok(state.admin, 'the job is ready');
  const files = makeFiles(road, road.files);
  dropIntoHotFolder(road, files);
  await putMail(MAILBOX, mailWithPdf('Factura de marzo', files[2]));
  const batches = await processedBatches(road, 2);
  state.batches = batches;
  assert.equal(batches.length, 2, JSON.stringify(batches));
  // The hot folder's three files: a document each, five pages; the mail: its PDF's three pages
  // and its text.
  state.hotBatch = batches.find((row) => row[2] === '3' && row[3] === '5');
  assert.ok(state.hotBatch, JSON.stringify(batches));
  const mail = batches.find((row) => row !== state.hotBatch);
  assert.ok(Number(mail[3]) >= 3, JSON.stringify(batches));
  for (const row of batches) assert.notEqual(row[1], 'processing_error', JSON.stringify(batches));
  state.states = documentStates(road.station, state.hotBatch[0]);
});

test('the administrator sends the job\'s batches to the FTP server', async () => {
  await readyOutput(road, state.admin, state.hotBatch[0]);
});

test('the operator verifies the batch in the workspace and finishes it', async () => {
  // The first document's words: a TIFF's reference or the PDF's first page.
  assert.match(await verifyBatch(road, state.hotBatch[0]), /^(REF 471[12]|Page 1)$/);
});

test('the output server delivers the batch; dashboard, batch list and activity log show it', async () => {
  const activities = await assertDelivered(road, state.hotBatch[0], 5);
  for (const activity of ['BatchImport', 'BatchProcessed', 'BatchExported'])
    assert.ok(activities.includes(activity), JSON.stringify(activities));
  assert.deepEqual(state.states, ['manual_index', 'manual_index', 'manual_index']);
});
