// The verification workspace's working half on batches of the job "Cierre": validating a
// document with the button, a refused validation, finishing the batch for export, approval or
// reprocessing, resetting and reprocessing a document (its zone read again by Tesseract), a
// stale document read again once on switching, the periodic tree save, marking for review
// with notes, the operator clock and the zoom option.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import path from 'node:path';
import { assertVisible, saveScreenshot, startBrowser } from './helpers.mjs';
import { makeDataFolder, query, startProgram } from './qmv-helpers.mjs';
import { answerBox, named, openBatch as openBatchOf, shownPage, verifyData } from './verify-workspace-helpers.mjs';

const data = makeDataFolder();
// Short clock periods (named in webserver/verify/README.md): a tick each second, an idle check
// every 1.5 seconds.
const SERVER_ENV = { env: { VARN_WORKSPACE_CLOCK_MS: '1000', VARN_WORKSPACE_IDLE_MS: '1500' } };
let server;
let browser;

test.before(async () => {
  server = await startProgram(data, SERVER_ENV);
  browser = await startBrowser();
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  data.remove();
});

// A batch of "Cierre" with documents in `states`, opened by ana on a one-time link.
async function openWith(batch, states, { approval = '0', refuse = '0', action = 'batch_index' } = {}) {
  const key = verifyData(data, '--finishing', 'ana', 'Ana-pass-1', batch, states, approval, refuse);
  const page = await openBatchOf(browser, server, data, 'ana', key, { action });
  await named(page, 'field_Fecha').waitFor({ timeout: 30000 });
  await shownPage(page);
  return page;
}

function batchStatus(batch) {
  return query(data, `SELECT status FROM qmv_batches_status WHERE batch_name = '${batch}'`)[0][0];
}

function documentStates(batch) {
  return query(data, 'SELECT d.doc_status FROM qmv_doc_status d JOIN qmv_batches_status b ' +
    `ON b.id_batch = d.id_batch WHERE b.batch_name = '${batch}' ORDER BY d.docpos`).map((row) => row[0]);
}

// The newest generation of the batch's tree on disk.
function treeGeneration(batch) {
  return Math.max(...readdirSync(path.join(data.env.VARN_DATA_DIR, 'batches', 'Cierre', batch))
    .map((name) => /^tree\.(\d+)\.xml$/.exec(name)).filter(Boolean).map((match) => Number(match[1])));
}

const canvasPage = (page) => page.evaluate(
  () => document.querySelector('[data-name="qmk_imagew_canvas"]').getAttribute('data-page'));

// The page after a switch away from `guid`; a switch that reads the document again (OCR) may
// take long on a busy machine.
async function showsOther(page, guid) {
  await page.waitForFunction((old) => document.querySelector('[data-name="qmk_imagew_canvas"]')
    .getAttribute('data-page') !== old, guid, { timeout: 120000 });
  return shownPage(page);
}

async function leftWorkspace(page) {
  await named(page, 'qmk_main_toolbar').waitFor({ state: 'detached', timeout: 30000 });
}

async function classOf(page, name) {
  return (await named(page, name).getAttribute('class')) || '';
}

test('validating with the button: refused while a required field is empty, then marked, counted and moved on', async () => {
  const page = await openWith('VAL1', 'manual_index,manual_index,user_indexed');
  assert.match(await named(page, 'qmk_status_box').innerHTML(), /title="2 document\(s\) need indexing by the user"/);
  assert.match(await classOf(page, 'qmk_btn_manual'), /btn-warning/);
  await named(page, 'qmk_btn_validate').click();
  await answerBox(page, 'Sorry, your configuration does not allow validating', 'Ok');
  assert.deepEqual(documentStates('VAL1'), ['manual_index', 'manual_index', 'user_indexed']);

  await named(page, 'field_Fecha').fill('03/04/2026');
  await named(page, 'field_Fecha').press('Tab');
  const first = await canvasPage(page);
  await named(page, 'qmk_btn_validate').click();
  await page.waitForFunction(() => document.querySelector('[data-name="qmk_btn_validate"]').classList
    .contains('btn-success'));
  assert.deepEqual(documentStates('VAL1'), ['user_indexed', 'manual_index', 'user_indexed']);
  assert.match(await named(page, 'qmk_status_box').innerHTML(), /title="1 document\(s\) need indexing by the user"/);
  assert.equal(await named(page, 'qmk_btn_validate').getAttribute('title'), 'Document validated');
  assert.match(await named(page, 'qmk_title_row').textContent(), /3 Document\(s\), 3 Image\(s\), DocStatus="user_indexed"/);
  await saveScreenshot(page, 'workspace-validated');
  // A second click on the validated document moves on.
  await named(page, 'qmk_btn_validate').click();
  await showsOther(page, first);
  assert.doesNotMatch(await classOf(page, 'qmk_btn_validate'), /btn-success/);
  await page.context().close();
});

test('validating the last document to index offers finishing: export, or approval when the job asks for it', async () => {
  for (const [batch, approval, status] of [['FIN1', '0', 'ready_to_export'], ['FIN2', '1', 'ready_to_approval']]) {
    const page = await openWith(batch, 'manual_index,user_indexed', { approval });
    await named(page, 'field_Fecha').fill('03/04/2026');
    await named(page, 'field_Fecha').press('Tab');
    await named(page, 'qmk_btn_validate').click();
    await answerBox(page, 'End of data entry, do you want to finish the batch now?', 'Yes');
    await leftWorkspace(page);
    assert.equal(batchStatus(batch), status);
    await page.context().close();
  }
});

test('finishing stays while a document waits for the operator, and sends one waiting for review to reprocessing', async () => {
  const page = await openWith('FIN3', 'user_indexed,manual_index');
  await named(page, 'qmk_btn_finish').click();
  await answerBox(page, 'Please index all documents before continuing.', 'Ok');
  assert.equal(await named(page, 'qmk_main_toolbar').count(), 1);
  assert.match(await classOf(page, 'qmk_btn_finish'), /btn-warning/);
  await page.context().close();

  const review = await openWith('FIN4', 'user_indexed,toreview');
  await named(review, 'qmk_btn_finish').click();
  await answerBox(review, 'There are still documents to index or process.', 'Ok');
  await leftWorkspace(review);
  assert.equal(batchStatus('FIN4'), 'reprocess');
  await review.context().close();
});

test('a batch with errors stays while the job refuses to export it; otherwise the operator decides', async () => {
  // The document in error is the second: the form sends a shown document in error back to
  // the operator.
  const refused = await openWith('ERR1', 'user_indexed,error', { refuse: '1' });
  await named(refused, 'qmk_btn_finish').click();
  await answerBox(refused, 'Your configuration prevents exporting batches with errors', 'Ok');
  assert.equal(await named(refused, 'qmk_main_toolbar').count(), 1);
  await refused.context().close();
  assert.notEqual(batchStatus('ERR1'), 'ready_to_export');

  const asked = await openWith('ERR2', 'user_indexed,error');
  await named(asked, 'qmk_btn_finish').click();
  await answerBox(asked, 'Your batch still contains errors, do you want to continue the export?', 'Cancel');
  assert.equal(await named(asked, 'qmk_main_toolbar').count(), 1);
  await named(asked, 'qmk_btn_finish').click();
  await answerBox(asked, 'Your batch still contains errors, do you want to continue the export?', 'Yes');
  await leftWorkspace(asked);
  assert.equal(batchStatus('ERR2'), 'ready_to_export');
  await asked.context().close();
});

test('a reset document is read again by the reprocessing: its zone gives the page\'s text, its state the processing\'s', async () => {
  const page = await openWith('REP1', 'manual_index');
  await named(page, 'field_Referencia').fill('A MANO');
  await named(page, 'field_Referencia').press('Tab');
  await named(page, 'qmk_btn_reset').click();
  await answerBox(page, 'Do you want to reset the document to its default values?', 'Yes');
  await page.waitForFunction(() => document.querySelector('[data-name="field_Referencia"]').value === '');
  assert.match(await named(page, 'qmk_title_row').textContent(), /DocStatus="toreprocess"/);
  await named(page, 'qmk_btn_reprocess').click();
  await page.waitForFunction(() => /4711/.test(document.querySelector('[data-name="field_Referencia"]').value),
    null, { timeout: 60000 });
  await assertVisible(named(page, 'field_Referencia'), 'the field read again');
  // Processed, it waits for processing no more: its state is the one the processing gives.
  await page.waitForFunction(() => /DocStatus="processed"/.test(
    document.querySelector('[data-name="qmk_title_row"]').textContent));
  await saveScreenshot(page, 'workspace-reprocessed');
  await page.context().close();
});

test('a document never processed with its type is read again once on switching, and not again', async () => {
  const page = await openWith('OLD1', 'manual_index,stale');
  const first = await canvasPage(page);
  await named(page, 'thumb-1').click();
  await showsOther(page, first);
  await page.waitForFunction(() => /4711/.test(document.querySelector('[data-name="field_Referencia"]').value),
    null, { timeout: 60000 });
  await named(page, 'field_Referencia').fill('CORREGIDO');
  await named(page, 'field_Referencia').press('Tab');
  const second = await canvasPage(page);
  await named(page, 'thumb-0').click();
  await showsOther(page, second);
  await named(page, 'thumb-1').click();
  await showsOther(page, first);
  await page.waitForFunction(() => document.querySelector('[data-name="field_Referencia"]').value === 'CORREGIDO');
  await page.context().close();
});

test('the twelfth page switch after opening writes a new tree generation first', async () => {
  const page = await openWith('SAVE1', 'manual_index,manual_index,manual_index');
  const before = treeGeneration('SAVE1');
  // The opening showed the first page: switch 1. Switches 2 to 11 save nothing.
  let shown = await canvasPage(page);
  for (let switchNumber = 2; switchNumber <= 12; ++switchNumber) {
    await named(page, `thumb-${switchNumber % 3}`).click();
    shown = (await showsOther(page, shown)).guid;
    if (switchNumber < 12) assert.equal(treeGeneration('SAVE1'), before, `after switch ${switchNumber}`);
  }
  assert.equal(treeGeneration('SAVE1'), before + 1);
  await page.context().close();
});

// Every document of the batch is of the type: once they wait for its review none is left to
// index, which the workspace says before it leaves.
test('marking the type for review sets it and its documents to review; with none left to index it leaves', async () => {
  const page = await openWith('REV1', 'manual_index,manual_index');
  await named(page, 'qmk_btn_review').click();
  const notes = named(page, 'notes_dialog');
  await notes.waitFor();
  assert.match(await notes.textContent(), /Document type notes Cierre/);
  await notes.locator('[data-name="notes_close"]').click();
  await answerBox(page, 'Do you want to mark the document for review?', 'Yes');
  await answerBox(page, 'No documents left to index', 'Ok');
  await leftWorkspace(page);
  assert.deepEqual(documentStates('REV1'), ['toreview', 'toreview']);
  assert.equal(query(data, "SELECT status FROM qmv_jobtypes WHERE name = 'Cierre'")[0][0], 'toreview');
  await page.context().close();
});

test('a document note shows on the notes button', async () => {
  const page = await openWith('NOTE1', 'manual_index');
  assert.equal((await named(page, 'qmk_btn_notes').textContent()).trim(), 'Notes');
  await named(page, 'qmk_btn_notes').click();
  const notes = named(page, 'notes_dialog');
  await notes.locator('[data-name="new_note"]').fill('Falta el sello');
  await notes.locator('[data-name="add_note"]').click();
  await notes.locator('[data-name="note_state"]').waitFor();
  await notes.locator('[data-name="notes_close"]').click();
  await page.waitForFunction(() => document.querySelector('[data-name="qmk_btn_notes"]').textContent.trim()
    === '1 notes');
  assert.match(await classOf(page, 'qmk_btn_notes'), /btn-info/);
  await page.context().close();
});

test('the clock counts the shown document\'s time and pauses without activity; the zoom option is stored', async () => {
  const page = await openWith('CLK1', 'manual_index,manual_index');
  await page.waitForFunction(() => document.querySelector('[data-name="qmk_btn_clock"]').textContent.trim()
    === '00:08');
  await page.waitForFunction(() => document.querySelector('[data-name="qmk_btn_clock"]').classList
    .contains('btn-warning'), null, { timeout: 20000 });
  assert.match(await named(page, 'qmk_btn_clock').innerHTML(), /media_pause\.png/);
  const paused = (await named(page, 'qmk_btn_clock').textContent()).trim();
  await new Promise((resolve) => setTimeout(resolve, 2500));
  assert.equal((await named(page, 'qmk_btn_clock').textContent()).trim(), paused);
  await saveScreenshot(page, 'workspace-clock-paused');

  // The next action starts it again.
  await named(page, 'qmk_btn_next_doc').click();
  await page.waitForFunction(() => !document.querySelector('[data-name="qmk_btn_clock"]').classList
    .contains('btn-warning'));
  // Switching the zoom to the field off stores "0"; the width option is then the one on.
  await named(page, 'qmk_btn_zoom_zone').click();
  await page.waitForFunction(() => !document.querySelector('[data-name="qmk_btn_zoom_zone"]').classList
    .contains('active'));
  const stored = () => query(data, "SELECT p.value FROM qmv_user_params p JOIN qmv_users u ON u.id = p.usr_id " +
    "WHERE u.name = 'ana' AND p.property = 'qmk_indexview_app_zoomzones'").map((row) => row[0]);
  assert.deepEqual(stored(), ['0']);
  await named(page, 'qmk_btn_zoom_width').click();
  await page.waitForFunction(() => document.querySelector('[data-name="qmk_btn_zoom_width"]').classList
    .contains('active'));
  assert.deepEqual(stored(), ['2']);
  await page.context().close();
});
