// The verification workspace of varn_qmv: a batch opened from an action link shows its
// layout and first page, walks documents and pages, refuses a batch that another user
// holds or a job the user has no rights on, and checks the batch in on leaving.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { WINDOW_SIZES, assertMenuWhole, assertScreen, assertVisible, saveScreenshot, startBrowser } from './helpers.mjs';
import { fullBatchKey, makeDataFolder, query, startProgram, testData } from './qmv-helpers.mjs';
import {
  shownPage,
  named, newestTree as newestTreeOf, openBatch as openBatchOf, verifyData as verifyDataOf,
} from './verify-workspace-helpers.mjs';

const data = makeDataFolder();
// The session timer ticks each second, so the session rows follow the screens quickly.
const SERVER_ENV = { env: { VARN_SESSION_TIMER_MS: '1000' } };
let server;
let browser;
let batchKey;

function verifyData(...args) {
  return verifyDataOf(data, ...args);
}

test.before(async () => {
  server = await startProgram(data, SERVER_ENV);
  browser = await startBrowser();
  batchKey = verifyData('ana', 'Ana-pass-1');
  verifyData('luis', 'Luis-pass-1');
  testData(data, 'user', 'pedro', 'Pedro-pass-1', 'operator');
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  data.remove();
});

// A new browser session opened on a one-time "batch_index" link of the user.
function openBatch(user, key = batchKey, action = 'batch_index') {
  return openBatchOf(browser, server, data, user, key, { action });
}

function newestTree() {
  return newestTreeOf(data, 'LOTE001');
}

function lockHolders(batch = 'LOTE001') {
  return query(data, "SELECT u.name FROM qmv_batch_locks l JOIN qmv_users u ON u.id = l.id_usr " +
    `WHERE l.lock_key = 'Facturas\\${batch}'`).map((row) => row[0]);
}

function activities(user, activity) {
  return query(data, "SELECT a.Description FROM qmv_user_activity a JOIN qmv_users u ON u.id = a.id_usr " +
    `WHERE a.activity = '${activity}' AND u.name = '${user}'`).length;
}

test('the workspace opens the batch, walks documents and pages, and checks it in on leaving', async () => {
  const page = await openBatch('ana');
  await named(page, 'qmk_main_toolbar').waitFor({ timeout: 30000 });
  assert.match(await named(page, 'qmk_indexview_title').textContent(), /LOTE001.*Facturas/);
  await named(page, 'field_Referencia').waitFor();
  assert.equal(await named(page, 'qmk_side_toolbar').count(), 1);
  assert.deepEqual(lockHolders(), ['ana']);

  // The first page of the first document opens by itself.
  const first = await shownPage(page);
  await named(page, 'field_Referencia').fill('REF-1');
  await named(page, 'field_Referencia').press('Tab');
  // A click on the strip's second thumbnail shows another page, of a document of its own.
  await named(page, 'thumb-2').click();
  await page.waitForFunction((guid) => document.querySelector('[data-name="qmk_imagew_canvas"]')
    .getAttribute('data-page') !== guid, first.guid);
  const second = await shownPage(page);
  assert.notEqual(second.src, first.src);
  assert.equal(await named(page, 'field_Referencia').inputValue(), '');

  const showing = (guid) => page.waitForFunction((expected) => document.querySelector(
    '[data-name="qmk_imagew_canvas"]').getAttribute('data-page') === expected, guid);
  await named(page, 'qmk_btn_next_doc').click();
  await page.waitForFunction((guids) => !guids.includes(document.querySelector('[data-name="qmk_imagew_canvas"]')
    .getAttribute('data-page')), [first.guid, second.guid]);
  await shownPage(page);
  await named(page, 'qmk_btn_prev_doc').click();
  await showing(second.guid);
  await named(page, 'qmk_btn_prev_doc').click();
  await showing(first.guid);
  assert.equal(await named(page, 'field_Referencia').inputValue(), 'REF-1');

  // An action-link session closes instead of going back.
  assert.equal((await named(page, 'qmk_btn_home').textContent()).trim(), 'Close');
  await named(page, 'qmk_btn_home').click();
  await named(page, 'qmk_error_screen').waitFor();
  assert.deepEqual(lockHolders(), []);
  assert.match(newestTree(), /REF-1/);
  const exits = query(data, "SELECT a.Description, a.seconds FROM qmv_user_activity a JOIN qmv_users u " +
    "ON u.id = a.id_usr WHERE a.activity = 'UserExit_IndexView' AND u.name = 'ana'");
  assert.equal(exits.length, 1);
  assert.equal(exits[0][0], 'Facturas/LOTE001');
  assert.ok(Number(exits[0][1]) > 0);
  const opens = query(data, "SELECT a.to_obj_type FROM qmv_user_activity a JOIN qmv_users u ON u.id = a.id_usr " +
    "WHERE a.activity IN ('UserEnter_IndexView', 'UserOpenBatch') AND u.name = 'ana' ORDER BY a.id");
  assert.deepEqual(opens.map((row) => row[0]), ['batch', 'batch', 'job']);
  await page.context().close();
});

// The regions of the workspace as a person sees them, with the batch table shown or not.
function workspaceRegions(page, withTable) {
  const regions = {
    'toolbar row': named(page, 'qmk_toolbar_row'),
    'thumbnail strip': named(page, 'qmk_thumbs'),
    page: named(page, 'qmk_centre_column'),
    form: named(page, 'qmk_right_column'),
    title: named(page, 'qmk_title_row'),
  };
  if (withTable) regions['batch table'] = named(page, 'qmk_batch_table');
  return regions;
}

// The `column` of ana's live-session rows, joined by commas; rows of the sessions `earlier`
// (ids) are left out.
function sessionColumn(column, earlier = []) {
  return query(data, `SELECT s.sessionid, s.${column} FROM qmv_session_man s JOIN qmv_users u ` +
    "ON u.id = s.userid WHERE u.name = 'ana'").filter((row) => !earlier.includes(row[0]))
    .map((row) => row[1]).join(',');
}

// What `read` gives once `done` holds for it (the session timer writes the rows on its ticks);
// what it gave last when that never came within a generous wait.
async function readUntil(read, done) {
  const deadline = Date.now() + 30000;
  let value = read();
  while (!done(value) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 200));
    value = read();
  }
  return value;
}

// The screen column of ana's live-session rows, once it reads `expected`.
function sessionScreens(expected) {
  return readUntil(() => sessionColumn('admstat1'), (screens) => screens === expected);
}

test('the workspace\'s regions fill the window side by side at each size, with the table and without', async () => {
  const page = await openBatch('ana');
  await named(page, 'qmk_main_toolbar').waitFor({ timeout: 30000 });
  await shownPage(page);
  // The session's row names the screen and the batch it holds.
  const open = `/IndexView|batch=${fullBatchKey(data, 'Facturas', 'LOTE001')}`;
  assert.equal(await sessionScreens(open), open);
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    const label = `${size.width}x${size.height}`;
    await saveScreenshot(page, 'workspace');
    await assertScreen(page, workspaceRegions(page, false));
    // Each control of the form lies whole in the form, with the icons beside it.
    for (const row of await named(page, 'qmk_right_column').locator('.qmv_vrow').all())
      await assertVisible(row, `a form row at ${label}`);
    await named(page, 'qmk_btn_table').click();
    await named(page, 'batch_grid').waitFor();
    await saveScreenshot(page, 'workspace-table');
    await assertScreen(page, workspaceRegions(page, true));
    // The filter menu opens whole over the page, its last entry too.
    await named(page, 'qmk_btn_filters').locator('.dropdown-toggle-split').click();
    const filters = page.locator('.webui-popup:visible').last();
    await assertMenuWhole(filters, `the filter menu at ${label}`);
    await page.keyboard.press('Escape');
    await filters.waitFor({ state: 'hidden' });
    await named(page, 'qmk_btn_table').click();
    await named(page, 'qmk_batch_table').waitFor({ state: 'hidden' });
  }
  await named(page, 'qmk_btn_home').click();
  await named(page, 'qmk_error_screen').waitFor();
  await page.context().close();
});

test('a batch held by another user shows the locked message', async () => {
  const holder = await openBatch('ana');
  await named(holder, 'qmk_main_toolbar').waitFor({ timeout: 30000 });
  const other = await openBatch('luis');
  await named(other, 'qmk_error_screen').waitFor({ timeout: 30000 });
  assert.equal((await named(other, 'qmk_error_message').textContent()).trim(),
    'Error loading the batch, the batch is locked by another user or process');
  assert.match(await named(other, 'qmk_error_screen').textContent(), /Attention/);
  assert.deepEqual(lockHolders(), ['ana']);
  await other.context().close();
  await holder.context().close();
});

test('a user without rights on the job is refused before the batch is checked out', async () => {
  const page = await openBatch('pedro');
  await named(page, 'qmk_error_screen').waitFor({ timeout: 30000 });
  assert.equal((await named(page, 'qmk_error_message').textContent()).trim(),
    'Invalid user permissions, please contact your system administrator.');
  assert.equal(query(data, "SELECT count(*) FROM qmv_batch_locks l JOIN qmv_users u ON u.id = l.id_usr " +
    "WHERE u.name = 'pedro'")[0][0], '0');
  await page.context().close();
});

test('a save that fails is shown, keeps the operator on the batch and records no exit', async () => {
  const key = verifyData('ana', 'Ana-pass-1', 'LOTE002');
  const page = await openBatch('ana', key);
  await named(page, 'field_Referencia').waitFor({ timeout: 30000 });
  const exits = activities('ana', 'UserExit_IndexView');
  // Taking the check-out away makes every save of this page refuse to write.
  query(data, "DELETE FROM qmv_batch_locks WHERE lock_key = 'Facturas\\LOTE002'");
  await named(page, 'qmk_btn_home').click();
  // The status line and a box name the reason, so the operator knows what to do about it.
  const reason = 'The batch could not be saved: The batch Facturas\\LOTE002 is no longer checked out to this client';
  await page.waitForFunction((expected) => document.querySelector('[data-name="qmk_status_box"]').textContent
    .includes(expected), reason);
  const box = named(page, 'qmk_save_failed');
  await assertVisible(box.getByText(reason), 'the reason of the failed save');
  await box.getByRole('button', { name: 'Ok' }).click();
  await box.waitFor({ state: 'detached' });
  assert.equal(await named(page, 'qmk_main_toolbar').count(), 1);
  await page.context().close();
  await new Promise((resolve) => setTimeout(resolve, 1000));
  assert.equal(activities('ana', 'UserExit_IndexView'), exits);
});

test('an indexer gets the simple view and walks with its toolbar', async () => {
  const key = verifyData('ines', 'Ines-pass-1', 'LOTE003', 'indexer');
  const page = await openBatch('ines', key);
  await named(page, 'qmk_simple_next').waitFor({ timeout: 30000 });
  assert.equal(await named(page, 'qmk_main_toolbar').isVisible(), false);
  assert.equal((await named(page, 'qmk_back_simple').textContent()).trim(), 'Close');
  const first = await shownPage(page);
  await named(page, 'qmk_simple_next').click();
  await page.waitForFunction((guid) => document.querySelector('[data-name="qmk_imagew_canvas"]')
    .getAttribute('data-page') !== guid, first.guid);
  await page.context().close();
});

test('an editor configures the batch: side buttons switch between the form and the triggers', async () => {
  const key = verifyData('eva', 'Eva-pass-1', 'LOTE004', 'editor');
  const page = await openBatch('eva', key, 'batch_configure');
  await named(page, 'qmk_main_toolbar').waitFor({ timeout: 30000 });
  assert.match(await named(page, 'qmk_indexview_title').textContent(), /^Configure batch 'LOTE004' of job 'Facturas'/);
  assert.match(await named(page, 'qmk_btn_finish').textContent(), /Reprocess/);
  await named(page, 'qmk_btn_triggers').click();
  await named(page, 'qmk_trigger_panel').waitFor();
  assert.match(await named(page, 'qmk_btn_triggers').getAttribute('class'), /btn-info/);
  assert.doesNotMatch(await named(page, 'qmk_btn_document').getAttribute('class'), /btn-info/);
  assert.equal(await named(page, 'inputform').isVisible(), false);
  await named(page, 'qmk_btn_document').click();
  await named(page, 'inputform').waitFor();
  assert.equal(await named(page, 'qmk_trigger_panel').isVisible(), false);
  await page.context().close();
});

test('names decoded from the batch are shown as text, never as markup', async () => {
  const key = verifyData('ana', 'Ana-pass-1', 'L&lt;i&gt;5');
  const page = await openBatch('ana', key);
  await named(page, 'qmk_indexview_title').waitFor({ timeout: 30000 });
  assert.match(await named(page, 'qmk_indexview_title').textContent(), /'L<i>5'/);
  assert.equal(await page.locator('[data-name="qmk_indexview_title"] i').count(), 0);
  await page.context().close();
});

test('a batch left checked out by a killed server opens again once the server is back', async () => {
  const key = verifyData('ana', 'Ana-pass-1', 'LOTE009');
  const page = await openBatch('ana', key);
  await named(page, 'field_Referencia').waitFor({ timeout: 30000 });
  assert.deepEqual(lockHolders('LOTE009'), ['ana']);
  await server.kill();
  await page.context().close();
  // The killed run could not check the batch in.
  assert.deepEqual(lockHolders('LOTE009'), ['ana']);

  server = await startProgram(data, SERVER_ENV);
  assert.deepEqual(lockHolders('LOTE009'), []);
  const again = await openBatch('ana', verifyData('ana', 'Ana-pass-1', 'LOTE009'));
  await named(again, 'qmk_main_toolbar').waitFor({ timeout: 30000 });
  assert.deepEqual(lockHolders('LOTE009'), ['ana']);
  await named(again, 'qmk_btn_home').click();
  await named(again, 'qmk_error_screen').waitFor();
  assert.deepEqual(lockHolders('LOTE009'), []);
  await again.context().close();
});

test('the session\'s row names the open batch and keeps its time moving, and loses the batch on leaving', async () => {
  // Rows that the killed server above left are not this page's.
  const earlier = query(data, 'SELECT sessionid FROM qmv_session_man').map((row) => row[0]);
  const key = verifyData('ana', 'Ana-pass-1', 'LOTE006');
  const page = await openBatch('ana', key);
  await named(page, 'qmk_main_toolbar').waitFor({ timeout: 30000 });
  const screens = () => sessionColumn('admstat1', earlier);
  const open = `/IndexView|batch=${fullBatchKey(data, 'Facturas', 'LOTE006')}`;
  assert.equal(await readUntil(screens, (value) => value === open), open);
  // The row's time goes on while the page lives.
  const time = () => sessionColumn('lupt', earlier);
  const before = time();
  assert.notEqual(await readUntil(time, (value) => value !== before), before);
  await named(page, 'qmk_btn_home').click();
  await named(page, 'qmk_error_screen').waitFor();
  // The batch is checked in, and no row of the session names it any more.
  assert.deepEqual(lockHolders('LOTE006'), []);
  assert.doesNotMatch(await readUntil(screens, (value) => !value.includes('|batch=')), /\|batch=/);
  await page.context().close();
});

// The source icon beside the amount as a person sees it: its picture and its tool tip.
async function amountSource(page) {
  const icon = named(page, 'source_Importe');
  const picture = icon.locator('img');
  if (await picture.count() === 0) return { picture: '', tip: (await icon.getAttribute('title')) || '' };
  await assertVisible(picture, 'the source icon of the amount');
  await page.waitForFunction((element) => element.complete && element.naturalWidth > 0, await picture.elementHandle());
  return { picture: path.basename(await picture.getAttribute('src')), tip: await icon.getAttribute('title') };
}

test('the source icons beside the fields follow the document that PageDown and PageUp show', async () => {
  const key = verifyData('ana', 'Ana-pass-1', 'LOTE005');
  const page = await openBatch('ana', key);
  await named(page, 'field_Importe').waitFor({ timeout: 30000 });
  const first = await shownPage(page);
  const read = { picture: 'OCR_4.png', tip: 'OCR: Normal confidence (79)' };
  assert.deepEqual(await amountSource(page), read);

  // The key works with the focus in the form, as the operator types there.
  await named(page, 'field_Referencia').click();
  await page.keyboard.press('PageDown');
  await page.waitForFunction((guid) => document.querySelector('[data-name="qmk_imagew_canvas"]')
    .getAttribute('data-page') !== guid, first.guid);
  const second = await shownPage(page);
  const doubtful = { picture: 'OCR_2.png', tip: 'OCR: Low confidence (30)' };
  await page.waitForFunction(() => document.querySelector('[data-name="source_Importe"]').innerHTML.includes('OCR_2'));
  assert.deepEqual(await amountSource(page), doubtful);

  // The third document's amount has no source: nothing of the second one stays.
  await page.keyboard.press('PageDown');
  await page.waitForFunction((guid) => document.querySelector('[data-name="qmk_imagew_canvas"]')
    .getAttribute('data-page') !== guid, second.guid);
  await page.waitForFunction(() => !document.querySelector('[data-name="source_Importe"]').innerHTML.includes('OCR'));
  assert.deepEqual(await amountSource(page), { picture: '', tip: '' });

  await page.keyboard.press('PageUp');
  await page.waitForFunction(() => document.querySelector('[data-name="source_Importe"]').innerHTML.includes('OCR_2'));
  assert.deepEqual(await amountSource(page), doubtful);
  await named(page, 'qmk_btn_home').click();
  await named(page, 'qmk_error_screen').waitFor();
  await page.context().close();
});
