// The menus of a capture table drawn on the workspace's canvas, on the fixture of
// programs/tests/xgrid_testdata.h (table 1, columns "Concepto" and "Importe", the stop trigger
// "Total" linked): the table menu checks the page rule in force and "Use on the current page
// only" stores minus the page shown; the column menu's items follow the column's settings;
// the line-break, fixed-row and expression dialogs store what they are given in the table's
// definition; the stop trigger's link is kept on Cancel and removed on Yes. Each menu leaves
// the canvas in table mode.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { assertMenuWhole, assertVisible, saveScreenshot } from './helpers.mjs';
import { answerBox, clickCanvasButton, named, until, useWorkspaceFixture, view } from './verify-workspace-helpers.mjs';

const fixture = useWorkspaceFixture(test, '--xgrid', 'tere', 'Tere-pass-1', 'editor', 'field_Proveedor');
const { data, open } = fixture;

const definitionPath = () => path.join(data.env.VARN_DATA_DIR, 'jobs', 'Tablas', 'capture_tables', 'table1.xml');
const definition = () => readFileSync(definitionPath(), 'utf8');
// An attribute of the table's element, or of the first column's.
function tableAttribute(name) {
  const match = definition().match(new RegExp(`<xaccgrid[^>]*\\s${name}="([^"]*)"`));
  return match ? match[1] : null;
}
function firstColumnAttribute(name) {
  const element = definition().match(/<xaccfield [^>]*>/)[0];
  const match = element.match(new RegExp(`\\s${name}="([^"]*)"`));
  return match ? match[1] : null;
}
async function stored(read, expected) {
  assert.equal(await until(read, expected), expected);
}

// Shows the strip's page `index` on the canvas.
async function showThumb(page, index) {
  const before = (await view(page)).guid;
  await named(page, `thumb-${index}`).click();
  await page.waitForFunction((previous) => document.querySelector('[data-name="qmk_imagew_canvas"]')
    .getAttribute('data-page') !== previous, before);
  await view(page);
}

// Presses a button of table 1 on the canvas once the engine has drawn it and the canvas stands
// still (the panels around it may still be laid out: the same place on two looks running).
async function pressTableButton(page, code) {
  await view(page);
  const handle = await page.waitForFunction((wanted) => {
    const element = document.querySelector('[data-name="qmk_imagew_canvas"]');
    const engine = window.qmk_imagew_canvas_engine;
    if (!element || !engine) return null;
    const button = engine.buttons(element.id).find((b) => b.obj_code === wanted && b.pid === 'xgrid1');
    const surface = document.getElementById(`pl_c${element.id}`);
    if (!button || !surface) return null;
    const box = surface.getBoundingClientRect();
    const place = [box.x, box.y, box.width, box.height, button.ptrect.x, button.ptrect.y].join();
    const steady = window.xgridButtonPlace === place;
    window.xgridButtonPlace = place;
    return steady ? { id: element.id, rect: button.ptrect } : null;
  }, code, { timeout: 20000, polling: 100 });
  const { id, rect } = await handle.jsonValue();
  const box = await page.locator(`#pl_c${id}`).boundingBox();
  await page.mouse.click(box.x + (rect.x + rect.sx) / 2, box.y + (rect.y + rect.sy) / 2);
}

// The table or column menu open.
const menu = (page) => page.locator('[data-name="xgrid_menu"]:visible, [data-name="xgrid_column_menu"]:visible')
  .first();
// The menu's entries as "text" or "text @icon", separators left out.
async function entries(locator) {
  await locator.locator('.dropdown-item').first().waitFor();
  return locator.locator(':scope > .dropdown-item, :scope > li > .dropdown-item').evaluateAll((items) =>
    items.map((item) => {
      const icon = item.querySelector('img');
      const file = icon ? icon.getAttribute('src').split('/').pop() : '';
      return item.textContent.trim() + (file ? ` @${file}` : '');
    }));
}
// A text put into a field, then a key released in it (the dialog checks the entry then).
async function entry(page, name, text) {
  await named(page, name).fill(text);
  await named(page, name).press('End');
}
async function choose(page, text) {
  await menu(page).locator('.dropdown-item', { hasText: text }).first().click();
  await menu(page).waitFor({ state: 'hidden' }).catch(() => {});
}
async function expectTableMode(page) {
  await page.waitForFunction(() => {
    const element = document.querySelector('[data-name="qmk_imagew_canvas"]');
    return window.qmk_imagew_canvas_engine.state(element.id).cursortext.startsWith('Crear tabla captura');
  });
}

test('the table menu checks the rule in force; "the current page only" stores minus the page shown', async () => {
  await open(async (page) => {
    await pressTableButton(page, 'xgrid_props');
    await assertMenuWhole(menu(page), 'the table menu');
    const shown = await entries(menu(page));
    assert.deepEqual(shown.slice(0, 3),
      ['Delete capture table @delete.png', 'Regenerate table automatically @refresh.png', 'Duplicate table @copy.png']);
    assert.equal(shown.length, 12);
    assert.deepEqual(shown.filter((entry) => entry.endsWith('@check.png')), ['Use on all pages @check.png']);
    await saveScreenshot(page, 'verify-xgrid-table-menu');
    await page.keyboard.press('Escape');
    await expectTableMode(page);

    // The third document's second page.
    await showThumb(page, 3);
    await pressTableButton(page, 'xgrid_props');
    await choose(page, 'Use on the current page only');
    await stored(() => tableAttribute('page_rule'), '-2');
    await expectTableMode(page);
    await pressTableButton(page, 'xgrid_props');
    assert.deepEqual((await entries(menu(page))).filter((entry) => entry.endsWith('@check.png')),
      ['Use on the current page only @check.png']);
    await choose(page, 'Use on all pages');
    await stored(() => tableAttribute('page_rule'), '3');
    await showThumb(page, 0);
  });
});

test('the column menu follows the column; line breaks, fixed rows and the expression are stored', async () => {
  await open(async (page) => {
    await pressTableButton(page, 'xgrid_col_properties:C1');
    let shown = await entries(menu(page));
    assert.deepEqual(shown, ['Concepto', 'Split column here @arrow_through.png', 'Delete column @delete.png',
      'Split rows on this column\'s values @spreadsheed_row.png',
      'Find a master line for this column @table_selection_row.png', 'Advanced OCR reading',
      'Do not read this column\'s values', 'Send to: Concepto @check_user.png']);
    await saveScreenshot(page, 'verify-xgrid-column-menu');
    await choose(page, 'Split rows on this column\'s values');
    await stored(() => firstColumnAttribute('split_by_values'), '1');
    await expectTableMode(page);

    await pressTableButton(page, 'xgrid_col_properties:C1');
    shown = await entries(menu(page));
    assert.deepEqual(shown.slice(3, 9), ['Split rows on this column\'s values @table_selection_all.png',
      'Split rows above the text @split_row_over.png', 'Split rows below the text @split_row_under.png',
      'Split rows at line breaks @line_break.png', 'Use fixed-size rows', 'Must match a regular expression @formula.png']);

    // Line breaks: a text that is no number disables OK; 2.5 switches the split on, 0 off.
    for (const [typed, separation, on] of [['2.5', '2.5000', '1'], ['0', '0.0000', '0']]) {
      await choose(page, 'Split rows at line breaks');
      const dialog = named(page, 'input_text_dialog').locator('.modal-content');
      await dialog.waitFor();
      await assertVisible(named(page, 'input_text'), 'the separation');
      assert.match(await dialog.textContent(), /Minimum gap between rows in mm:.*Set to 0 to switch off/s);
      await entry(page, 'input_text', 'x');
      await page.waitForFunction(() => document.querySelector('[data-name="accept"]').disabled);
      await entry(page, 'input_text', typed);
      await page.waitForFunction(() => !document.querySelector('[data-name="accept"]').disabled);
      await saveScreenshot(page, 'verify-xgrid-line-break-dialog');
      await named(page, 'accept').click();
      await named(page, 'input_text_dialog').waitFor({ state: 'detached' });
      await stored(() => firstColumnAttribute('row_separation'), separation);
      assert.equal(firstColumnAttribute('split_line_breaks'), on);
      await pressTableButton(page, 'xgrid_col_properties:C1');
      const icon = (await entries(menu(page))).find((entry) => entry.startsWith('Split rows at line breaks'));
      assert.equal(icon, `Split rows at line breaks @${on === '1' ? 'check_user' : 'line_break'}.png`);
    }

    // Fixed rows: 5 mm and 3 rows switch them on; 0 rows off, with the size and count kept.
    for (const [size, count, on] of [['5', '3', '1'], ['7', '0', '0']]) {
      await choose(page, 'Use fixed-size rows');
      await named(page, 'input_text2').waitFor();
      assert.match(await named(page, 'input_text_dialog').textContent(), /Fixed row size:.*mm.*Number of rows to read:/s);
      await entry(page, 'input_text', size);
      await entry(page, 'input_text2', count);
      await named(page, 'accept').click();
      await named(page, 'input_text_dialog').waitFor({ state: 'detached' });
      await stored(() => firstColumnAttribute('fixed_rows'), on);
      assert.equal(firstColumnAttribute('fixed_row_size'), '5.0000');
      assert.equal(firstColumnAttribute('rows_to_read'), '3');
      await pressTableButton(page, 'xgrid_col_properties:C1');
    }

    // The expression rows must meet: stored, shown again, Cancel changes nothing.
    await choose(page, 'Must match a regular expression');
    await named(page, 'xgrid_regexp_text').waitFor();
    assert.equal(await named(page, 'xgrid_regexp_text').inputValue(), '');
    await named(page, 'xgrid_regexp_ifnotfounddelete').locator('input').check();
    await named(page, 'xgrid_regexp_text').fill('^T');
    await saveScreenshot(page, 'verify-xgrid-regexp-dialog');
    await named(page, 'xgrid_regexp_text').press('Enter');
    await named(page, 'xgrid_mustmeetregexp').waitFor({ state: 'detached' });
    await stored(() => tableAttribute('regexp'), '^T');
    assert.deepEqual(['regexp_delete_row', 'regexp_ignore_column', 'regexp_full_lines'].map(tableAttribute),
      ['1', '0', '0']);
    await expectTableMode(page);
    await pressTableButton(page, 'xgrid_col_properties:C1');
    await choose(page, 'Must match a regular expression');
    await named(page, 'xgrid_regexp_text').waitFor();
    assert.equal(await named(page, 'xgrid_regexp_text').inputValue(), '^T');
    assert.ok(await named(page, 'xgrid_regexp_ifnotfounddelete').locator('input').isChecked());
    assert.equal(await named(page, 'xgrid_regexp_fullline').locator('input').isChecked(), false);
    await named(page, 'xgrid_regexp_fullline').locator('input').check();
    await named(page, 'xgrid_regexp_cancel').click();
    await named(page, 'xgrid_mustmeetregexp').waitFor({ state: 'detached' });
    assert.equal(tableAttribute('regexp_full_lines'), '0');
  });
});

test('advanced OCR switched on offers its parameters, which open the column\'s reading on its cells', async () => {
  await open(async (page) => {
    await pressTableButton(page, 'xgrid_col_properties:C1');
    await choose(page, 'Advanced OCR reading');
    await stored(() => firstColumnAttribute('advanced_ocr'), '1');
    await pressTableButton(page, 'xgrid_col_properties:C1');
    assert.ok((await entries(menu(page))).includes('Advanced OCR reading parameters @gearwheels.png'));
    await choose(page, 'Advanced OCR reading parameters');
    const dialog = named(page, 'column_properties').locator('.modal-content').first();
    // The dialog comes once the column's cells are cut out of the page: a minute on a busy machine.
    await dialog.waitFor({ timeout: 60000 });
    await page.waitForFunction(() => {
      const row = document.querySelectorAll('[data-name="column_result"] tr')[1];
      return row && row.querySelectorAll('td')[1]?.textContent === 'Tornillos';
    });
    await named(page, 'column_close').click();
    await dialog.waitFor({ state: 'detached' });
    await expectTableMode(page);
    await pressTableButton(page, 'xgrid_col_properties:C1');
    await choose(page, 'Advanced OCR reading');
    await stored(() => firstColumnAttribute('advanced_ocr'), '0');
  });
});

test('the stop trigger\'s link is kept on Cancel and removed on Yes', async () => {
  await open(async (page) => {
    // The page fitted to its width leaves the table's foot below the canvas: the whole page
    // shows it.
    await clickCanvasButton(page, 'zoomh');
    await pressTableButton(page, 'xgrid_stop_trigger');
    await answerBox(page, 'Remove the link to trigger \'Total\'?', 'Cancel');
    await expectTableMode(page);
    assert.equal(tableAttribute('stop_trigger'), 'Total');
    await pressTableButton(page, 'xgrid_stop_trigger');
    await answerBox(page, 'Remove the link to trigger \'Total\'?', 'Yes');
    await stored(() => tableAttribute('stop_trigger'), '');
    await expectTableMode(page);
    // Without a link the button picks one.
    await pressTableButton(page, 'xgrid_stop_trigger');
    await page.waitForFunction(() => {
      const element = document.querySelector('[data-name="qmk_imagew_canvas"]');
      return !window.qmk_imagew_canvas_engine.state(element.id).cursortext.startsWith('Crear tabla captura');
    });
    assert.equal((await view(page)).state.cursortext.includes('Total'), false);
  });
});

// The rows the panel shows after a menu choice, read again from the page by the stored settings.
async function panelRows(page, count) {
  await page.waitForFunction((wanted) =>
    document.querySelectorAll('[data-name="xgrid_table"] .webui-tv-row').length === wanted, count);
  return named(page, 'xgrid_table').locator('.webui-tv-row').evaluateAll((rows) =>
    rows.map((row) => [...row.querySelectorAll('.webui-tv-cell')].slice(1).map((c) => c.textContent.trim())));
}

test('fixed rows chosen in the column menu give the panel that many rows', async () => {
  await open(async (page) => {
    // The expression stored above ("^T") no longer deletes the rows that do not meet it.
    await pressTableButton(page, 'xgrid_col_properties:C1');
    await choose(page, 'Must match a regular expression');
    await named(page, 'xgrid_regexp_text').waitFor();
    await named(page, 'xgrid_regexp_ifnotfounddelete').locator('input').uncheck();
    await named(page, 'xgrid_regexp_text').press('Enter');
    // The table is read again with the new rule before the dialog goes.
    await named(page, 'xgrid_mustmeetregexp').waitFor({ state: 'detached', timeout: 60000 });
    await stored(() => tableAttribute('regexp_delete_row'), '0');
    await expectTableMode(page);
    await named(page, 'xgrid_read').click();
    const lines = [['Tornillos', '12.50'], ['Tuercas', '7.25'], ['Arandelas', '3.00']];
    assert.deepEqual(await panelRows(page, 3), lines);
    // Four rows of 13.5 mm from the header's foot: one line in each of the first three, none
    // in the fourth.
    await pressTableButton(page, 'xgrid_col_properties:C1');
    await choose(page, 'Use fixed-size rows');
    await named(page, 'input_text2').waitFor();
    await entry(page, 'input_text', '13.5');
    await entry(page, 'input_text2', '4');
    await named(page, 'accept').click();
    await named(page, 'input_text_dialog').waitFor({ state: 'detached' });
    await stored(() => firstColumnAttribute('rows_to_read'), '4');
    await expectTableMode(page);
    await named(page, 'xgrid_read').click();
    // The panel shows an empty amount as 0.00.
    assert.deepEqual(await panelRows(page, 4), [...lines, ['', '0.00']]);
    await saveScreenshot(page, 'verify-xgrid-fixed-rows');
  });
});
