// The verification workspace's keys, menus and user buttons on batches of the job "Facturas"
// (three documents of two pages): page, document, zoom and mode keys, F5's reset and
// reprocessing without reloading the page, the Tab-to-errors toggles, reprocessing the rows
// chosen in the batch table, the thumbnail's page menu (each operation read back from the saved
// tree and the activity log), the canvas right-click menu's walking, the template tasks and
// the job's user buttons with their scripts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { WINDOW_SIZES, assertMenuWhole, assertVisible, saveScreenshot, startBrowser } from './helpers.mjs';
import { makeDataFolder, query, startProgram } from './qmv-helpers.mjs';
import { answerBox, named, openBatch as openBatchOf, shownPage, verifyData } from './verify-workspace-helpers.mjs';

const data = makeDataFolder();
let server;
let browser;

test.before(async () => {
  server = await startProgram(data);
  browser = await startBrowser();
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  data.remove();
});

// A fresh batch of "Facturas" opened by ana (an operator) once its first page shows.
async function open(batch, ...options) {
  const key = verifyData(data, ...options, 'ana', 'Ana-pass-1', batch);
  const page = await openBatchOf(browser, server, data, 'ana', key);
  await named(page, 'field_Referencia').waitFor({ timeout: 30000 });
  await shownPage(page);
  return page;
}

// Leaves the workspace (which saves the tree) and closes the browser session.
async function leave(page) {
  await named(page, 'qmk_btn_home').click();
  await named(page, 'qmk_main_toolbar').waitFor({ state: 'detached', timeout: 30000 });
  await page.context().close();
}

// The saved tree as the core reads it: per document, its pages' image names ("!" after an
// ignored page).
function treeOf(batch) {
  const program = path.join(path.dirname(process.env.WEBUI_DOCROOT), 'programs', 'varn_verify_testdata');
  return execFileSync(program, ['--tree', 'Facturas', batch], { env: { ...process.env, ...data.env }, encoding: 'utf8' })
    .trim().split('\n').filter(Boolean).map((line) => line.split(' '));
}

function activities(activity) {
  return query(data, 'SELECT a.code, a.to_obj_type FROM qmv_user_activity a JOIN qmv_users u ON u.id = a.id_usr ' +
    `WHERE a.activity = '${activity}' AND u.name = 'ana' ORDER BY a.id`).map((row) => row.join(' '));
}

const canvasGuid = (page) => page.evaluate(
  () => document.querySelector('[data-name="qmk_imagew_canvas"]').getAttribute('data-page'));

async function showsOther(page, guid) {
  await page.waitForFunction((old) => document.querySelector('[data-name="qmk_imagew_canvas"]')
    .getAttribute('data-page') !== old, guid, { timeout: 60000 });
  return shownPage(page);
}

// The strip's thumbnail `index` is the one shown (marked selected).
async function selectedThumb(page, index) {
  await page.waitForFunction((name) => document.querySelector(`[data-name="${name}"]`)?.classList
    .contains('img_selected'), `thumb-${index}`, { timeout: 30000 });
}

// Ctrl with a digit of the numeric keypad, as a keyboard with Num Lock on sends it (the
// browser's own key names give the keys Num Lock off gives them).
async function keypad(page, digit) {
  const cdp = await page.context().newCDPSession(page);
  const key = { modifiers: 2, windowsVirtualKeyCode: 96 + digit, code: `Numpad${digit}`, key: String(digit), location: 3 };
  await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...key });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
  await cdp.detach();
}

const engineState = (page) => page.evaluate(() => {
  const element = document.querySelector('[data-name="qmk_imagew_canvas"]');
  return window.qmk_imagew_canvas_engine.state(element.id);
});

async function until(page, read, check) {
  const deadline = Date.now() + 30000;
  let value = await read();
  while (!check(value) && Date.now() < deadline) {
    await page.waitForTimeout(100);
    value = await read();
  }
  return value;
}

test('page and document keys walk the batch, zoom keys fit the page, F2 picks text and only the workspace\'s keys are traced', async () => {
  const page = await open('KEYS1');
  await selectedThumb(page, 0);
  const first = await canvasGuid(page);
  await page.keyboard.press('Shift+PageDown');
  await showsOther(page, first);
  await selectedThumb(page, 1);
  const second = await canvasGuid(page);
  await page.keyboard.press('PageDown');
  await showsOther(page, second);
  await selectedThumb(page, 2);
  await page.keyboard.press('Control+PageUp');  // Ctrl is not tested: the previous document
  await selectedThumb(page, 0);

  await keypad(page, 5);
  assert.equal((await until(page, () => engineState(page), (s) => s.current_zoom === -5)).current_zoom, -5);
  await keypad(page, 6);
  assert.equal((await until(page, () => engineState(page), (s) => s.current_zoom === 1)).current_zoom, 1);

  await page.locator('[title="Drag image mode"]').click();
  await until(page, () => engineState(page), (s) => s.cursortext === 'Arrastrar para mover la imagen.');
  await page.keyboard.press('F2');
  const text = await until(page, () => engineState(page), (s) => /^Seleccionar texto/.test(s.cursortext));
  assert.match(text.cursortext, /^Seleccionar texto/);
  // F1 is for editors (or template mode): an operator's mode stays.
  await page.keyboard.press('F1');
  await page.keyboard.press('Shift+PageDown');
  await selectedThumb(page, 1);  // the F1 request has been answered by then
  assert.match((await engineState(page)).cursortext, /^Seleccionar texto/);

  // Typing into a field is never traced; the workspace's own keys are.
  await named(page, 'field_Referencia').fill('');
  await named(page, 'field_Referencia').pressSequentially('XQZ');
  assert.match(server.output(), /keyCode 34 ctrl 0/);
  assert.match(server.output(), /keyCode 102 ctrl 1/);
  for (const code of [88, 81, 90]) assert.doesNotMatch(server.output(), new RegExp(`keyCode ${code} ctrl`));
  await leave(page);
});

test('F5 asks, resets and reprocesses the document without reloading the page', async () => {
  const page = await open('KEYS2');
  await named(page, 'field_Referencia').fill('TYPED');
  await named(page, 'field_Referencia').press('Tab');
  await page.evaluate(() => { window.stillHere = 'yes'; });
  await page.keyboard.press('F5');
  await answerBox(page, 'Do you want to reset the document to its default values?', 'Yes');
  await page.waitForFunction(() => !document.querySelector('.webui-dialog .modal-content:not(.d-none)'),
    null, { timeout: 60000 }).catch(() => {});
  await until(page, () => named(page, 'field_Referencia').inputValue(), (value) => value === '');
  assert.equal(await named(page, 'field_Referencia').inputValue(), '');
  assert.equal(await page.evaluate(() => window.stillHere), 'yes');
  await leave(page);
});

test('the Tab toggle stores the setting and marks both toggles; a stored "2" toggles to "0"', async () => {
  const page = await open('KEYS3');
  const setting = () => query(data, "SELECT p.value FROM qmv_user_params p JOIN qmv_users u ON u.id = p.usr_id " +
    "WHERE u.name = 'ana' AND p.property = 'qmk_indexview_followErrorsTab'").map((row) => row[0]);
  const toggles = page.locator('[title="Go to the next field with errors on [TAB]"]');
  const marked = async () => (await toggles.evaluateAll((buttons) => buttons.map(
    (button) => button.classList.contains('btn-success'))));
  await toggles.first().click();
  await page.waitForFunction(() => [...document.querySelectorAll('[title="Go to the next field with errors on [TAB]"]')]
    .every((button) => button.classList.contains('btn-success')));
  assert.deepEqual(setting(), ['1']);
  assert.deepEqual(await marked(), [true, true]);
  await toggles.first().click();
  await page.waitForFunction(() => [...document.querySelectorAll('[title="Go to the next field with errors on [TAB]"]')]
    .every((button) => !button.classList.contains('btn-success')));
  assert.deepEqual(setting(), ['0']);
  query(data, "UPDATE qmv_user_params SET value = '2' WHERE property = 'qmk_indexview_followErrorsTab'");
  await toggles.first().click();
  await until(page, async () => setting(), (value) => value[0] === '0');
  assert.deepEqual(setting(), ['0']);
  await leave(page);
});

// Every text the page's dialogs show from now on, as the browser drew them.
async function recordDialogTexts(page) {
  await page.evaluate(() => {
    window.dialogTexts = [];
    const record = () => {
      for (const dialog of document.querySelectorAll('.webui-dialog')) {
        const text = dialog.textContent;
        if (!window.dialogTexts.includes(text)) window.dialogTexts.push(text);
      }
      requestAnimationFrame(record);
    };
    record();
  });
}

test('three selected rows are reset and reprocessed one after the other, counted 1 to 3 of 3', async () => {
  const page = await open('KEYS4');
  await named(page, 'qmk_btn_table').click();
  const cell = (row) => named(page, 'batch_grid').locator(`[data-r="${row}"] [data-c="2"]`);
  // The shown document's row is selected already: a plain click keeps it alone, Ctrl adds.
  await cell(0).click();
  for (const row of [1, 2]) await cell(row).click({ modifiers: ['Control'] });
  await page.waitForFunction(() => document.querySelectorAll('[data-name="batch_grid"] [data-r].table-active').length === 3);
  await named(page, 'field_Referencia').fill('TYPED');
  await named(page, 'field_Referencia').press('Tab');
  await recordDialogTexts(page);
  await named(page, 'batch_grid_toolbar').getByText('Reprocess documents').click();
  await answerBox(page, 'Do you want to reprocess the 3 selected item(s)', 'Yes');
  await page.waitForFunction(() => window.dialogTexts.some((text) => text.includes('Processing Document 3 of 3')),
    null, { timeout: 120000 });
  const seen = await page.evaluate(() => window.dialogTexts.join('\n'));
  assert.match(seen, /Processing Document 1 of 3/);
  assert.match(seen, /Processing Document 2 of 3/);
  // The reset cleared what the operator typed; the form is usable again afterwards.
  await until(page, () => named(page, 'field_Referencia').inputValue(), (value) => value === '');
  assert.equal(await named(page, 'field_Referencia').inputValue(), '');
  await named(page, 'field_Referencia').fill('AFTER');
  assert.equal(await named(page, 'field_Referencia').inputValue(), 'AFTER');
  await leave(page);
});

const menuEntry = (page, text) => page.locator('.webui-popup:visible .dropdown-item', { hasText: text });

// Opens the page menu of the strip's thumbnail `index` through its header's button.
async function pageMenu(page, index) {
  await named(page, `thumb-${index}`).waitFor();
  await page.locator('td.varn-thumb-cell').filter({ has: named(page, `thumb-${index}`) })
    .locator('img[src$="navigate_close.png"]').click();
  const menu = page.locator('.webui-popup:visible', { hasText: 'Rotate 180 degrees' });
  await menu.waitFor();
  return menu;
}

async function runEntry(page, index, text, activity, count) {
  await pageMenu(page, index);
  await menuEntry(page, text).click();
  assert.equal((await until(page, async () => activities(activity), (rows) => rows.length >= count)).length, count,
    activity);
  await page.waitForFunction(() => !document.querySelector('.webui-dialog .modal-content'), null, { timeout: 30000 })
    .catch(() => {});
}

test('the page menu\'s operations change the saved tree and write their activity rows', async () => {
  const page = await open('KEYS6');
  const [[a1, a2], [b1, b2], [c1, c2]] = treeOf('KEYS6');
  const menu = await pageMenu(page, 1);
  await assertMenuWhole(menu, 'the page menu');
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    await saveScreenshot(page, 'verify-keys-page-menu');
  }
  await page.setViewportSize(WINDOW_SIZES[0]);
  const texts = await menu.locator('.dropdown-item').allTextContents();
  assert.deepEqual(texts, ['Move the selected pages before this one', 'Move the selected pages after this one',
    'Split as a new document', 'Delete this page', 'Delete this whole document', 'Mark to ignore/not ignore',
    'Rotate 90 degrees right', 'Rotate 90 degrees left', 'Rotate 180 degrees', 'Straighten image']);
  await menuEntry(page, 'Split as a new document').click();
  await until(page, async () => activities('UserSplitNewDoc'), (rows) => rows.length === 1);
  assert.deepEqual(activities('UserSplitDoc'), ['6 document']);
  assert.deepEqual(activities('UserSplitNewDoc'), ['6 document']);
  // The new second document (the old page 2) goes back to the first.
  await pageMenu(page, 1);
  assert.equal(await menuEntry(page, 'Join document with the previous document').count(), 1);
  await runEntry(page, 1, 'Join document with the previous document', 'DocJoin', 1);
  await runEntry(page, 3, 'Delete this page', 'UserDeletePage', 2);
  assert.deepEqual(activities('UserDeletePage'), ['6 document', '6 batch']);
  await runEntry(page, 3, 'Delete this whole document', 'UserDeleteDoc', 2);
  assert.deepEqual(activities('UserDeleteDoc'), ['6 document', '6 batch']);
  const thumbnail = await named(page, 'thumb-0').getAttribute('src');
  await runEntry(page, 0, 'Rotate 90 degrees right', 'UserPageRotate90', 1);
  await page.waitForFunction((old) => document.querySelector('[data-name="thumb-0"]').getAttribute('src') !== old,
    thumbnail, { timeout: 30000 });
  await runEntry(page, 2, 'Mark to ignore/not ignore', 'UserIgnorePage', 2);
  assert.deepEqual(activities('UserIgnorePage'), ['6 document', '6 batch']);
  await leave(page);
  assert.deepEqual(treeOf('KEYS6'), [[a1, a2], [b1 + '!']]);
  assert.ok(b2 && c1 && c2);
});

test('without the right to delete the menu keeps ignoring and the image entries', async () => {
  verifyData(data, '--jobparam', 'Facturas', 'input_allows_deleteonindexview', '0');
  try {
    const page = await open('KEYS7');
    const menu = await pageMenu(page, 2);
    const texts = await menu.locator('.dropdown-item').allTextContents();
    assert.deepEqual(texts, ['Join document with the previous document', 'Move the selected pages before this one',
      'Move the selected pages after this one', 'Mark to ignore/not ignore', 'Rotate 90 degrees right',
      'Rotate 90 degrees left', 'Rotate 180 degrees', 'Straighten image']);
    await page.keyboard.press('Escape');
    await leave(page);
  } finally {
    verifyData(data, '--jobparam', 'Facturas', 'input_allows_deleteonindexview', '1');
  }
});

test('the canvas right-click menu walks pages and documents', async () => {
  const page = await open('KEYS8');
  // The page switch draws the canvas anew: its layer is looked up once the page shows.
  const canvasMenu = async () => {
    await shownPage(page);
    const { id } = await engineId(page);
    const layer = page.locator('#pl_c' + id);
    await layer.waitFor();
    const box = await layer.boundingBox();
    await page.mouse.click(box.x + 200, box.y + 150, { button: 'right' });
    const menu = page.locator('.webui-popup:visible', { hasText: 'Last page' });
    await menu.waitFor();
    return menu;
  };
  const menu = await canvasMenu();
  await assertMenuWhole(menu, 'the canvas right-click menu');
  const texts = await menu.locator('.dropdown-item').allTextContents();
  assert.deepEqual(texts.slice(-6), ['Previous document', 'Next document', 'First page', 'Previous page', 'Next page',
    'Last page']);
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    await saveScreenshot(page, 'verify-keys-canvas-menu');
  }
  await page.setViewportSize(WINDOW_SIZES[0]);
  const steps = [['Next page', 1], ['Next document', 2], ['Last page', 3], ['First page', 2], ['Previous document', 0]];
  for (const [text, thumb] of steps) {
    await (await canvasMenu()).locator('.dropdown-item', { hasText: text }).click();
    await selectedThumb(page, thumb);
  }
  await leave(page);
});

async function engineId(page) {
  return page.evaluate(() => ({ id: document.querySelector('[data-name="qmk_imagew_canvas"]').id }));
}

test('the template task for documents with several master keys leaves only those', async () => {
  const key = verifyData(data, '--masterkeys', 'eva', 'Eva-pass-1', 'editor');
  verifyData(data, '--property', 'Claves', 'MK001', '2', 'sysval_mk_detected', '2');
  verifyData(data, '--property', 'Claves', 'MK001', '3', 'sysval_mk_detected', '3');
  const page = await openBatchOf(browser, server, data, 'eva', key, { action: 'batch_configure' });
  await named(page, 'qmk_main_toolbar').waitFor({ timeout: 30000 });
  await shownPage(page);
  assert.equal(await page.locator('[data-name^="thumb-"]').count(), 4);
  await named(page, 'tasks_list').locator('[data-name="task_entry"]', { hasText: '2 document(s) with more than one' })
    .click();
  await page.waitForFunction(() => document.querySelectorAll('[data-name^="thumb-"]').length === 2);
  await named(page, 'tasks_list').locator('[data-name="task_entry"]', { hasText: 'View all' }).click();
  await page.waitForFunction(() => document.querySelectorAll('[data-name^="thumb-"]').length === 4);
  await leave(page);
});

test('a user button runs its script on the document: the field and the button\'s caption change', async () => {
  const page = await open('KEYS9', '--userbuttons');
  const stamp = named(page, 'qmk_user_button_1');
  const review = named(page, 'qmk_user_button_2');
  // The update script of the page switch shows the second button and draws the row again:
  // the first one is measured once that has happened.
  await review.waitFor({ state: 'visible' });
  await assertVisible(stamp, 'the user button');
  assert.equal(await stamp.textContent(), 'Sellar');
  assert.equal(await stamp.getAttribute('title'), 'Sella el documento [F9]');
  assert.match(await stamp.getAttribute('class'), /btn-info/);
  assert.equal(Math.round((await stamp.boundingBox()).width), 80);
  assert.match(await review.getAttribute('class'), /btn-default/);
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    await assertVisible(stamp, `the user button at ${size.width}x${size.height}`);
    await saveScreenshot(page, 'verify-keys-user-buttons');
  }
  await page.setViewportSize(WINDOW_SIZES[0]);
  await stamp.click();
  await until(page, () => named(page, 'field_Referencia').inputValue(), (value) => value === 'SELLADO');
  assert.equal(await named(page, 'field_Referencia').inputValue(), 'SELLADO');
  await page.waitForFunction(() => document.querySelector('[data-name="qmk_user_button_1"]').textContent === 'Sellado');
  assert.match(server.output(), / ### Execute VBScript OnButtonClick of button 1/);
  // A failing script is shown in the status texts and leaves the form usable.
  await named(page, 'qmk_user_button_3').click();
  await named(page, 'qmk_status_box').getByText(/Script error \(ClickedUserbt3\): .*sin sello/).waitFor();
  await named(page, 'field_Referencia').fill('OTRO');
  await named(page, 'field_Referencia').press('Tab');
  assert.equal(await named(page, 'field_Referencia').inputValue(), 'OTRO');
  await leave(page);
});
