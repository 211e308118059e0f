// The capture-table panel under the workspace's canvas, on the fixture of
// programs/tests/xgrid_testdata.h (table 1 active, a page of known word lines): "Leer" fills
// the grid from the page, a clicked cell shows its zone on the page and takes what is typed,
// Enter and Down commit to the document's table data file, rows are added, inserted and
// deleted, a resized column keeps its width, an indexed document's grid is locked, a document
// without type cannot edit its spreadsheet map, the tables fill the workspace and give it
// back, and a table drawn in table mode is drawn on the page; with the batch table open too
// the page keeps half the working area and refits its width, and the reprocessing's progress
// dialog speaks the session's language.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { WINDOW_SIZES, assertScreen, assertVisible, dragBy, saveScreenshot } from './helpers.mjs';
import { query } from './qmv-helpers.mjs';
import { answerBox, named, openBatch, until, useWorkspaceFixture } from './verify-workspace-helpers.mjs';

const fixture = useWorkspaceFixture(test, '--xgrid', 'tere', 'Tere-pass-1', 'editor', 'field_Proveedor');
const { data, open } = fixture;

// The text of a file, or null when it is gone (a saved file replaces its temporary copy
// while the folder is walked).
function readIfThere(full) {
  try {
    return readFileSync(full, 'utf8');
  } catch (error) {
    if (error.code === 'ENOENT') return null;
    throw error;
  }
}

// The table data files of the batch's documents, by the text they hold.
function dataFiles() {
  const found = [];
  const walk = (folder) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const full = path.join(folder, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (entry.name.endsWith('.xgrid1.xml')) {
        const text = readIfThere(full);
        if (text !== null) found.push(text);
      }
    }
  };
  walk(path.join(data.env.VARN_DATA_DIR, 'batches', 'Tablas', 'XGRID'));
  return found;
}

function firstDocumentRows() {
  return dataFiles().find((text) => text.includes('Tornillos') || text.includes('Tuercas')) || '';
}

// Waits for the first document's table data file to hold `pattern` (its save follows the
// screen's answer).
async function assertStored(pattern) {
  const last = await until(() => (pattern.test(firstDocumentRows()) ? 'stored' : firstDocumentRows()), 'stored');
  assert.equal(last, 'stored', `the table data file holds ${pattern}`);
}

const grid = (page) => named(page, 'xgrid_table');
const rows = (page) => grid(page).locator('.webui-tv-row');
const cell = (page, row, column) => grid(page).locator(`.webui-tv-row[data-r="${row}"] .webui-tv-cell[data-c="${column}"]`);
const editor = (page) => named(page, 'xgrid_cell_editor');

async function rowTexts(page) {
  return rows(page).evaluateAll((elements) => elements.map((row) =>
    [...row.querySelectorAll('.webui-tv-cell')].map((c) => c.textContent.trim())));
}

async function waitForRows(page, count) {
  await page.waitForFunction(({ name, count }) =>
    document.querySelectorAll(`[data-name="${name}"] .webui-tv-row`).length === count, { name: 'xgrid_table', count });
}

async function read(page) {
  await named(page, 'xgrid_read').click();
  await waitForRows(page, 3);
}

test('the panel stands under the canvas with its toolbar and its tab', async () => {
  for (const size of [WINDOW_SIZES[0], WINDOW_SIZES[2]]) {
    const page = await openBatch(fixture.browser, fixture.server, data, 'tere', fixture.batchKey, { viewport: size });
    try {
      await named(page, 'field_Proveedor').waitFor({ timeout: 30000 });
      const panel = named(page, 'qmk_xgrid_panel');
      await assertScreen(page, { canvas: named(page, 'qmk_imagew_canvas'), panel }, { fill: false });
      const box = await panel.boundingBox();
      assert.ok(Math.abs(box.height - 250) <= 1, `panel height ${box.height}`);
      const canvasBox = await named(page, 'qmk_imagew_canvas').boundingBox();
      assert.ok(box.y >= canvasBox.y + canvasBox.height - 1, 'the panel lies under the canvas');
      for (const name of ['xgrid_save', 'xgrid_read', 'xgrid_add_row', 'xgrid_add_row_over', 'xgrid_add_row_under',
        'xgrid_delete_rows', 'xgrid_delete_all', 'xgrid_xls_map', 'xgrid_options', 'xgrid_tab_1', 'xgrid_view_mode'])
        await assertVisible(named(page, name), name);
      assert.equal(await named(page, 'xgrid_read').getAttribute('title'), 'Read');
      assert.equal((await named(page, 'xgrid_tab_1').textContent()).trim(), 'Lineas');
      assert.match(await named(page, 'xgrid_tab_1').getAttribute('class'), /btn-success/);
      const headers = await grid(page).locator('.webui-tv-hcell').allTextContents();
      assert.deepEqual(headers.map((h) => h.trim()), ['Id', 'Concepto', 'Importe']);
      await saveScreenshot(page, 'verify-xgrid-panel');
    } finally {
      await named(page, 'qmk_btn_home').click().catch(() => {});
      await page.context().close();
    }
  }
});

// The canvas's engine state, once the page is fitted to the canvas's width.
async function fittedToWidth(page) {
  const handle = await page.waitForFunction(() => {
    const element = document.querySelector('[data-name="qmk_imagew_canvas"]');
    const state = window.qmk_imagew_canvas_engine.state(element.id);
    const fitted = !state.waiting && state.image_width && state.current_zoom === 1 &&
      state.canvas_width === element.clientWidth && state.canvas_height === element.clientHeight &&
      Math.abs(state.zoom - state.canvas_width / state.image_width) < 1e-9;
    return fitted ? state : null;
  });
  return handle.jsonValue();
}

test('with the batch table and the panel open the page keeps half the working area and refits', async () => {
  const [small, large] = [WINDOW_SIZES[0], WINDOW_SIZES[2]];
  const page = await openBatch(fixture.browser, fixture.server, data, 'tere', fixture.batchKey, { viewport: small });
  try {
    await named(page, 'field_Proveedor').waitFor({ timeout: 30000 });
    await named(page, 'qmk_btn_table').click();
    await named(page, 'qmk_batch_table').waitFor();
    await named(page, 'qmk_xgrid_panel').waitFor();
    for (const size of [small, large]) {
      await page.setViewportSize(size);
      // The field's focus may have zoomed to its zone; a new window size fits the width again.
      const state = size === small ? null : await fittedToWidth(page);
      const toolbar = await named(page, 'qmk_toolbar_row').boundingBox();
      const working = size.height - (toolbar.y + toolbar.height);
      const canvas = await named(page, 'qmk_imagew_canvas').boundingBox();
      assert.ok(canvas.height >= working / 2 - 1, `the page ${canvas.height} of ${working} px at ${size.width}`);
      if (state) assert.equal(state.canvas_height, Math.round(canvas.height));
      // The panel and the table share the rest, each in sight, under the page, nothing over it.
      let top = canvas.y + canvas.height;
      for (const name of ['qmk_xgrid_panel', 'qmk_batch_table']) {
        const box = await named(page, name).boundingBox();
        assert.ok(box.height > 40 && box.y >= top - 1 && box.y + box.height <= size.height + 1,
          `${name} ${box.y}+${box.height} under ${top}`);
        top = box.y + box.height;
      }
      await saveScreenshot(page, 'verify-xgrid-room');
    }
  } finally {
    await page.context().close();
  }
});

// What the person reads while a document is processed again, in a Spanish session: what is
// done, never a step's name or an id.
test('the reprocessing\'s progress dialog speaks Spanish and names what it does', async () => {
  // The session takes the user's language; for this test only, Spanish.
  const language = (sql) => query(data, sql.replace('USER', "(SELECT id FROM qmv_users WHERE name = 'tere')"));
  language("INSERT INTO qmv_user_params (usr_id, property, value) VALUES (USER, 'ui_language', 'spanish')");
  const page = await openBatch(fixture.browser, fixture.server, data, 'tere', fixture.batchKey,
    { viewport: WINDOW_SIZES[0], locale: 'es-ES' });
  try {
    await named(page, 'field_Proveedor').waitFor({ timeout: 30000 });
    // Every text the progress dialog shows, as it changes.
    await page.evaluate(() => {
      window.progressTexts = new Set();
      new MutationObserver(() => {
        for (const dialog of document.querySelectorAll('[data-name="progress_dialog"]')) {
          const title = dialog.querySelector('.modal-title')?.textContent.trim();
          if (title) window.progressTexts.add(title);
          for (const line of dialog.querySelectorAll('.modal-body p')) {
            if (line.textContent.trim()) window.progressTexts.add(line.textContent.trim());
          }
        }
      }).observe(document.body, { childList: true, subtree: true, characterData: true });
    });
    await named(page, 'qmk_btn_reprocess').click();
    await page.waitForFunction(() => window.progressTexts.size > 0 &&
      ![...document.querySelectorAll('[data-name="progress_dialog"]')].some((dialog) => dialog.offsetParent));
    const texts = [...await page.evaluate(() => [...window.progressTexts])];
    assert.ok(texts.includes('Progreso'), texts.join(' | '));
    assert.ok(texts.includes('Procesando documento, espere por favor'), texts.join(' | '));
    for (const text of texts) {
      assert.doesNotMatch(text, /[0-9A-F]{8}-[0-9A-F]{4}-/i, `no id: ${text}`);
      assert.doesNotMatch(text, /\b(TYPEDETECT|FIELDREAD|PRETRIGGERS|PATTERNREAD|XGRIDREAD|OCR)\b/, `no step: ${text}`);
      assert.doesNotMatch(text, /\b(Progress|Processing|please wait)\b/, `Spanish: ${text}`);
    }
  } finally {
    await page.context().close();
    language("DELETE FROM qmv_user_params WHERE usr_id = USER AND property = 'ui_language'");
  }
});

test('"Leer" reads the page\'s lines into rows, a cell edited with Enter and Down is stored', async () => {
  await open(async (page) => {
    await read(page);
    const shown = await rowTexts(page);
    assert.deepEqual(shown.map((row) => row[0]), ['0001', '0002', '0003']);
    assert.deepEqual(shown.map((row) => row.slice(1)),
      [['Tornillos', '12.50'], ['Tuercas', '7.25'], ['Arandelas', '3.00']]);
    assert.match(await cell(page, 0, 0).innerHTML(), /graph_node\.png/);
    await assertStored(/Tornillos/);

    // A click opens the cell's editor with its text selected and shows its zone on the page.
    const zoomBefore = await page.evaluate(() => {
      const element = document.querySelector('[data-name="qmk_imagew_canvas"]');
      return window.qmk_imagew_canvas_engine.state(element.id).zoom;
    });
    await cell(page, 0, 2).click();
    await editor(page).waitFor();
    assert.equal(await editor(page).inputValue(), '12.50');
    assert.deepEqual(await editor(page).evaluate((input) => [input.selectionStart, input.selectionEnd]), [0, 5]);
    const highlight = await page.waitForFunction(() => {
      const element = document.querySelector('[data-name="qmk_imagew_canvas"]');
      const shown = window.qmk_imagew_canvas_engine.highlight(element.id);
      return shown && shown.text === '12.50' ? shown : null;
    });
    assert.ok(highlight, 'the cell\'s words are highlighted on the page');
    const zoomAfter = await page.evaluate(() => {
      const element = document.querySelector('[data-name="qmk_imagew_canvas"]');
      return window.qmk_imagew_canvas_engine.state(element.id).zoom;
    });
    assert.notEqual(zoomAfter, zoomBefore, 'the canvas zooms to the cell');
    await saveScreenshot(page, 'verify-xgrid-editing');

    // Typed over the selection, Enter stores the amount cleaned.
    await page.keyboard.type('15,75 EUR');
    await page.keyboard.press('Enter');
    await assertStored(/value="15\.75"/);
    await page.waitForFunction(() => [...document.querySelectorAll('[data-name="xgrid_table"] .webui-tv-row')]
      .some((row) => row.textContent.includes('15.75')));

    // Down commits and edits the cell below once the table is reloaded.
    await cell(page, 0, 1).click();
    await editor(page).waitFor();
    await page.keyboard.type('Tornillos M4');
    await page.keyboard.press('ArrowDown');
    await grid(page).locator('.webui-tv-row[data-r="1"] [data-name="xgrid_cell_editor"]').waitFor();
    assert.equal(await editor(page).inputValue(), 'Tuercas');
    await assertStored(/value="Tornillos M4"/);
    // Unchanged, Down moves at once; Up goes back.
    await page.keyboard.press('ArrowDown');
    await grid(page).locator('.webui-tv-row[data-r="2"] [data-name="xgrid_cell_editor"]').waitFor();
    await page.keyboard.press('ArrowUp');
    await grid(page).locator('.webui-tv-row[data-r="1"] [data-name="xgrid_cell_editor"]').waitFor();
    await page.keyboard.press('Escape');
    await editor(page).waitFor({ state: 'detached' });
  });
});

test('rows are added, inserted and deleted', async () => {
  await open(async (page) => {
    await waitForRows(page, 3);
    await named(page, 'xgrid_add_row').click();
    await waitForRows(page, 4);
    assert.match(await rows(page).nth(3).getAttribute('class'), /table-active/, 'the new last row is selected');
    await cell(page, 1, 0).click();
    await named(page, 'xgrid_add_row_over').click();
    await waitForRows(page, 5);
    let shown = await rowTexts(page);
    assert.equal(shown[1][1], '', 'a row inserted above the second');
    assert.equal(shown[2][1], 'Tuercas');
    await cell(page, 2, 0).click();
    await named(page, 'xgrid_add_row_under').click();
    await waitForRows(page, 6);
    shown = await rowTexts(page);
    assert.equal(shown[2][1], 'Tuercas');
    assert.equal(shown[3][1], '', 'a row inserted below "Tuercas"');
    // The empty rows, chosen with Ctrl, go at once.
    await cell(page, 1, 0).click();
    await cell(page, 3, 0).click({ modifiers: ['Control'] });
    await cell(page, 5, 0).click({ modifiers: ['Control'] });
    await named(page, 'xgrid_delete_rows').click();
    await waitForRows(page, 3);
    shown = await rowTexts(page);
    assert.deepEqual(shown.map((row) => row[1]), ['Tornillos M4', 'Tuercas', 'Arandelas']);
    assert.equal(await until(() => (firstDocumentRows().match(/<row /g) || []).length, 3), 3);
  });
});

test('a resized column keeps its width for the user', async () => {
  await open(async (page) => {
    const header = grid(page).locator('.webui-tv-hcell[data-c="1"]');
    // The grid may be drawn anew while the page settles: measured where it stands when asked.
    await page.waitForFunction(() =>
      document.querySelector('[data-name="xgrid_table"] .webui-tv-hcell[data-c="1"]')?.getBoundingClientRect().width > 0);
    const before = await header.evaluate((element) => element.getBoundingClientRect().width);
    await dragBy(page, header.locator('.webui-tv-resize'), 80, 0);
    await page.waitForFunction((width) => {
      const element = document.querySelector('[data-name="xgrid_table"] .webui-tv-hcell[data-c="1"]');
      return element && element.getBoundingClientRect().width > width + 40;
    }, before);
  });
  await open(async (page) => {
    // Measured where the header stands when asked (the grid may be drawn anew meanwhile): the
    // resized column comes back wide, the first one keeps its 60 px.
    const widths = await (await page.waitForFunction(() => {
      const cell = (c) => document.querySelector(`[data-name="xgrid_table"] .webui-tv-hcell[data-c="${c}"]`);
      const width = (element) => (element ? element.getBoundingClientRect().width : 0);
      const [first, second] = [width(cell(0)), width(cell(1))];
      return second > 240 ? [first, second] : null;
    })).jsonValue();
    assert.ok(Math.abs(widths[0] - 60) <= 2, `the first column's width: ${widths[0]}`);
  });
});

test('an indexed document shows its rows locked; without a type the spreadsheet map is refused', async () => {
  await open(async (page) => {
    await named(page, 'qmk_btn_next_doc').click();
    await page.waitForFunction(() => [...document.querySelectorAll('[data-name="xgrid_table"] .webui-tv-row')]
      .some((row) => row.textContent.includes('Clavos')));
    assert.deepEqual((await rowTexts(page)).map((row) => row.slice(1)), [['Clavos', '1.00'], ['Tacos', '2.00']]);
    assert.match(await grid(page).getAttribute('class'), /webui-tv-disabled/);
    for (const name of ['xgrid_read', 'xgrid_add_row', 'xgrid_add_row_over', 'xgrid_add_row_under', 'xgrid_delete_rows'])
      assert.ok(await named(page, name).isDisabled(), `${name} is disabled`);
    await cell(page, 0, 1).click();
    assert.equal(await editor(page).count(), 0, 'no editor opens');
    await saveScreenshot(page, 'verify-xgrid-locked');
    await named(page, 'xgrid_xls_map').click();
    await answerBox(page, 'The document has no type; the XLS map cannot be edited.', 'Ok');
    // Back on the first document: table 1 again, editable.
    await named(page, 'qmk_btn_prev_doc').click();
    await page.waitForFunction(() => {
      const view = document.querySelector('[data-name="xgrid_table"]');
      return view && !view.classList.contains('webui-tv-disabled') && !view.textContent.includes('Clavos');
    });
    assert.equal(await named(page, 'xgrid_add_row').isDisabled(), false);
  });
});

test('"Opciones de la tabla" shows the active table\'s columns for the document\'s type', async () => {
  await open(async (page) => {
    await named(page, 'xgrid_options').click();
    await named(page, 'column_config').locator('.modal-content').first().waitFor();
    const columns = await named(page, 'column_config_column').locator('option').allTextContents();
    assert.deepEqual(columns, ['Concepto', 'Importe']);
    assert.match(await named(page, 'column_config_table').locator('tr').first().textContent(), /Facturas/);
    await assertVisible(named(page, 'column_config_description'), 'the column\'s description');
    await named(page, 'column_config_close').click();
    await named(page, 'column_config').waitFor({ state: 'detached' });
  });
});

test('the tables fill the workspace and give it back', async () => {
  await open(async (page) => {
    const form = named(page, 'qmk_right_column');
    const formBox = await form.boundingBox();
    await named(page, 'xgrid_view_mode').click();
    await form.waitFor({ state: 'hidden' });
    await named(page, 'qmk_thumbs').waitFor({ state: 'hidden' });
    assert.match(await named(page, 'xgrid_view_mode').innerHTML(), /media_rewind\.png/);
    const panel = await named(page, 'qmk_xgrid_panel').boundingBox();
    assert.ok(panel.width > page.viewportSize().width * 0.9, `the panel takes the width: ${panel.width}`);
    await saveScreenshot(page, 'verify-xgrid-filled');
    await named(page, 'xgrid_view_mode').click();
    await form.waitFor();
    await named(page, 'qmk_thumbs').waitFor();
    assert.match(await named(page, 'xgrid_view_mode').innerHTML(), /media_fast_forward\.png/);
    const back = await form.boundingBox();
    assert.ok(Math.abs(back.width - formBox.width) <= 1 && Math.abs(back.height - formBox.height) <= 1,
      `the form's size again: ${JSON.stringify(back)} for ${JSON.stringify(formBox)}`);
    // "Ver/ocultar lineas detalle" hides and shows the panel.
    await named(page, 'qmk_btn_lines').click();
    await named(page, 'qmk_xgrid_panel').waitFor({ state: 'hidden' });
    await named(page, 'qmk_btn_lines').click();
    await named(page, 'qmk_xgrid_panel').waitFor();
  });
});

test('a table drawn in table mode is drawn on the page', async () => {
  await open(async (page) => {
    await named(page, 'qmk_btn_mode_table').click();
    // Measured where the canvas stands when asked (it may be drawn anew as the mode changes).
    const box = await (await page.waitForFunction(() => {
      const rect = document.querySelector('[data-name="qmk_imagew_canvas"]')?.getBoundingClientRect();
      return rect && rect.width > 0 && rect.height > 0 ? { x: rect.x, y: rect.y, width: rect.width, height: rect.height }
        : null;
    })).jsonValue();
    await page.mouse.move(box.x + box.width * 0.2, box.y + box.height * 0.3);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.7, box.y + box.height * 0.5, { steps: 5 });
    await page.mouse.up();
    const objects = await page.waitForFunction(() => {
      const element = document.querySelector('[data-name="qmk_imagew_canvas"]');
      const found = window.qmk_imagew_canvas_engine.objects(element.id).filter((object) => object.t === '14');
      return found.length ? found : null;
    });
    assert.ok(await objects.jsonValue());
    await saveScreenshot(page, 'verify-xgrid-drawn');
  });
});
