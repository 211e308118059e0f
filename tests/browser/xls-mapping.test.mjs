// The spreadsheet mapping dialog on the fixture documents: header configurations made,
// copied and deleted, column records edited, the sheet view and the preview.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { assertScreen, assertVisible, saveScreenshot } from './helpers.mjs';
import {
  answer, cell, choose, chosen, entries, headers, lastRow, mappingDialog, messageBox, openMapping, screenLines, signIn,
  tableRows, type, useMappingServer, widget, CANCEL, NO, YES,
} from './xls-mapping-helpers.mjs';

const context = useMappingServer(test);

test('a document without type gets the message and no dialog', async () => {
  const { page, close } = await signIn(context);
  await widget(page, 'open_map_1').click();
  assert.equal(await answer(page, 'XLS map'), 'The document has no type; the XLS map cannot be edited.');
  await page.waitForFunction(() => document.querySelector('[data-name="result"]').textContent === 'closed');
  assert.equal(await widget(page, 'xls_mapping').count(), 0);
  await close();
});

test('the first open: the sheet from its header row, no configuration, "Eliminar" disabled', async () => {
  const { page, close } = await signIn(context);
  await openMapping(page, 0);
  const sheet = await tableRows(page, 'xls_sheet');
  assert.deepEqual(sheet[0].slice(0, 6), ['00001', 'Factura 2024/117', '', '', '', '']);
  assert.deepEqual(await entries(page, 'xls_configurations'), ['']);
  assert.ok(await widget(page, 'xls_delete').isDisabled());
  assert.ok(await widget(page, 'xls_save').isDisabled());
  assert.deepEqual(await entries(page, 'xls_preview_rows'), ['*', '10', '25', '50', '150']);
  assert.equal(await chosen(page, 'xls_preview_rows'), '50');
  assert.deepEqual(await headers(page, 'xls_mapview'), ['XLS column', 'XGrid column', 'Force read as', 'Convert fun',
    'Ignore row if', 'Stop read if', 'Carry prev value', 'Extract currency to']);
  assert.deepEqual(await headers(page, 'xls_preview'), ['Fecha', 'Concepto', 'Unidades', 'Importe', 'Moneda']);
  await saveScreenshot(page, 'xls-mapping-first');
  await widget(page, 'xls_cancel').click();
  await page.waitForFunction(() => document.querySelector('[data-name="result"]').textContent === 'closed');
  await close();
});

const INVOICE = 'Fecha,Concepto,Unidades,Precio,Importe';
const ORDER = 'Codigo,Descripcion,Cantidad';

// The "XLS_activity" records so far, as "description|object type".
function activity(page) {
  return screenLines(page, 'show_activity');
}

async function closeMapping(page, button = 'xls_cancel') {
  await widget(page, button).click();
  await widget(page, 'xls_mapping').waitFor({ state: 'detached' });
}

async function selectSheetRow(page, number) {
  await cell(page, 'xls_sheet', number, 1).click();
}

// Chooses the preview rows entry and presses "Probar".
async function run(page, rows) {
  if (rows) await widget(page, 'xls_preview_rows').selectOption({ label: rows });
  const before = await widget(page, 'xls_sheet').locator('.webui-tv-rows').getAttribute('data-lg');
  await widget(page, 'xls_run').click();
  await page.waitForFunction((old) =>
    document.querySelector('[data-name="xls_sheet"] .webui-tv-rows').getAttribute('data-lg') !== old, before);
}

test('"Añadir" takes the selected header row: created, logged twice, then "Edit existing header"', async () => {
  const { page, close } = await signIn(context);
  const before = (await activity(page)).length;
  await openMapping(page, 0);
  await widget(page, 'xls_add').click();
  assert.equal(await answer(page, 'header'), "Select the row that holds the table's header.");
  await selectSheetRow(page, '00006');
  await widget(page, 'xls_add').click();
  assert.equal(await answer(page, 'Create new header'), `Create new header: ${INVOICE}`);
  await page.waitForFunction((text) => {
    const box = document.querySelector('[data-name="xls_configurations"]');
    return box.options[box.selectedIndex]?.text === text;
  }, INVOICE);
  assert.deepEqual((await tableRows(page, 'xls_mapview')).map((row) => row[0]),
    ['Fecha', 'Concepto', 'Unidades', 'Precio', 'Importe']);
  // The header row found: the sheet starts there, marked with the arrow.
  const sheet = await tableRows(page, 'xls_sheet');
  assert.equal(sheet[0][0], '00006');
  assert.equal(await cell(page, 'xls_sheet', '00006', 0).locator('img').getAttribute('src'),
    'qmv/icons_o/16x16/arrow_right.png');
  assert.ok(!(await widget(page, 'xls_delete').isDisabled()));

  await selectSheetRow(page, '00006');
  await widget(page, 'xls_add').click();
  assert.equal(await answer(page, 'existing'), `Edit existing header: ${INVOICE}`);
  await closeMapping(page);
  const records = (await activity(page)).slice(before);
  assert.equal(records.length, 2);
  assert.match(records[0], /^XLS header created: \([0-9A-F-]{36}\)\|xsd_template$/);
  assert.equal(records[1], records[0].replace('xsd_template', 'document_type'));
  await close();
});

test('a combo choice and a preview header click are one change each, and the preview follows', async () => {
  const { page, close } = await signIn(context);
  const before = (await activity(page)).length;
  await openMapping(page, 0);
  assert.ok(await widget(page, 'xls_save').isDisabled());
  await choose(page, 'Concepto', 1, 'Concepto');
  await page.waitForFunction(() => document.querySelector('[data-name="xls_preview"] [data-r="0"] [data-c="1"]')
    ?.textContent.trim() === 'Tornillos');
  assert.ok(!(await widget(page, 'xls_save').isDisabled()));
  // The value already stored changes nothing.
  await choose(page, 'Concepto', 1, 'Concepto');

  // A click on a preview header maps the selected row onto that column.
  await cell(page, 'xls_mapview', 'Fecha', 0).click();
  await widget(page, 'xls_preview').locator('.webui-tv-hcell[data-c="0"]').click();
  await page.waitForFunction(() => document.querySelector('[data-name="xls_preview"] [data-r="0"] [data-c="0"]')
    ?.textContent.trim() === '2024-03-15');
  assert.equal((await cell(page, 'xls_mapview', 'Fecha', 1).textContent()).trim(), 'Fecha');
  assert.deepEqual((await tableRows(page, 'xls_preview'))[0], ['2024-03-15', 'Tornillos', '', '', '']);
  assert.equal(await widget(page, 'xls_preview').locator('[data-r="0"] [data-c="1"] img').getAttribute('src'),
    'qmv/icons_o/16x16/text.png');
  await widget(page, 'xls_save').click();
  assert.equal(await answer(page, 'saved'), 'Changes saved');
  assert.ok(await widget(page, 'xls_save').isDisabled());
  await closeMapping(page, 'xls_accept');
  assert.deepEqual((await activity(page)).slice(before), [
    "XLS map changed XGrid_column 'Concepto' set to 'Concepto'|xsd_template",
    "XLS map changed XGrid_column 'Fecha' set to 'Fecha'|xsd_template",
  ]);
  await close();
});

test('"Stop read if" ends the preview at the row it holds for', async () => {
  const { page, close } = await signIn(context);
  await openMapping(page, 0);
  await run(page, '150');
  let last = await lastRow(page, 'xls_preview');
  assert.equal(last[1], 'Total');
  await type(page, 'Concepto', 5, 'regexp found|^Total');
  await page.waitForFunction(() => {
    const rows = document.querySelectorAll('[data-name="xls_preview"] .webui-tv-rows [data-r]');
    return rows.length && rows[rows.length - 1].querySelector('[data-c="1"]').textContent.trim() !== 'Total';
  });
  last = await lastRow(page, 'xls_preview');
  assert.deepEqual(last.slice(0, 2), ['2024-04-03', '']);
  // The browser reads the tool tip's line ends as "\n".
  assert.equal(await cell(page, 'xls_mapview', 'Concepto', 5).getAttribute('title'),
    'null value\nfollowing null values|2\nfollowing null values|3\nfollowing null values|n\n' +
    'regexp found|write your regexp here\nregexp not found|write your regexp here\n');
  await closeMapping(page);
  const records = await activity(page);
  assert.equal(records[records.length - 1], "XLS map changed Stop_read_if 'Concepto' set to 'regexp found|^Total'|xsd_template");
  await close();
});

test('the sheet view by the rows choice: "10" stops at sheet row 10, "*" reads to the end', async () => {
  const { page, close } = await signIn(context);
  await openMapping(page, 0);
  await run(page, '10');
  assert.deepEqual((await tableRows(page, 'xls_sheet')).map((row) => row[0]),
    ['00006', '00007', '00008', '00009', '00010']);
  const line = (await tableRows(page, 'xls_sheet'))[1];
  // A date, a general number as written, a built-in format with four decimals, a custom one with its text.
  assert.deepEqual(line.slice(1, 6), ['2024-03-15', 'Tornillos', '12.5', '0.2500 (0.00)', '3.1250 (#,##0.00 "€")']);
  await run(page, '*');
  // Rows of dates and numbers only are read on to the total.
  await lastRow(page, 'xls_sheet');
  assert.equal((await cell(page, 'xls_sheet', '00067', 2).textContent()).trim(), 'Total');
  await closeMapping(page);
  await close();
});

test('"Cancelar" after "Probar" keeps the edits; "Aceptar" asks to save the others', async () => {
  const { page, close } = await signIn(context);
  await openMapping(page, 0);
  await choose(page, 'Unidades', 2, 'number');
  await run(page);
  await closeMapping(page);
  await openMapping(page, 0);
  assert.equal((await cell(page, 'xls_mapview', 'Unidades', 2).textContent()).trim(), 'number');
  await choose(page, 'Fecha', 6, 'true');
  await widget(page, 'xls_accept').click();
  assert.equal(await answer(page, 'save the changes', NO), 'Do you want to save the changes?');
  await page.waitForFunction(() => document.querySelector('[data-name="result"]').textContent === 'accepted');
  await openMapping(page, 0);
  assert.equal((await cell(page, 'xls_mapview', 'Fecha', 6).textContent()).trim(), '');
  await closeMapping(page);
  await close();
});

test('a header of another document type: Yes copies it, Cancel does nothing, No creates', async () => {
  const { page, close } = await signIn(context);
  const before = (await activity(page)).length;
  await openMapping(page, 3);  // "Nota", an .xlsx book of the order that "Albaran" maps
  await selectSheetRow(page, '00003');
  await widget(page, 'xls_add').click();
  const question = await answer(page, 'copy from existing', YES);
  assert.match(question, new RegExp(`^This configuration already exists, Do you want to copy from existing\\? "${ORDER}" ID: [0-9A-F-]{36}$`));
  await page.waitForFunction(() => document.querySelectorAll('[data-name="xls_mapview"] .webui-tv-rows [data-r]').length === 3);
  assert.deepEqual(await entries(page, 'xls_configurations'), [ORDER]);
  assert.equal((await cell(page, 'xls_mapview', 'Descripcion', 1).textContent()).trim(), 'Concepto');
  await page.waitForFunction(() => document.querySelector('[data-name="xls_preview"] [data-r="1"] [data-c="1"]')
    ?.textContent.trim() === 'Bisagras');
  // A stored value outside its list shows as stored, its combo box on the empty choice;
  // Escape leaves it so.
  assert.equal((await cell(page, 'xls_mapview', 'Cantidad', 1).textContent()).trim(), 'Gone');
  await cell(page, 'xls_mapview', 'Cantidad', 1).click();
  const combo = widget(page, 'xls_mapview').locator('select[data-name="xls_map_choice"]');
  await combo.waitFor();
  assert.equal(await combo.evaluate((element) => element.options[element.selectedIndex].text), '');
  await combo.press('Escape');
  await combo.waitFor({ state: 'detached' });
  assert.equal((await cell(page, 'xls_mapview', 'Cantidad', 1).textContent()).trim(), 'Gone');
  assert.equal(await widget(page, 'xls_mapping').count(), 1, 'Escape in the editor keeps the dialog');
  await closeMapping(page);
  assert.equal((await activity(page)).length, before, 'a copy is not logged');

  await openMapping(page, 2);  // "Pedido", the same order as an .xls book
  assert.deepEqual((await tableRows(page, 'xls_sheet')).map((row) => row.slice(0, 4)).slice(0, 3),
    [['00001', 'Pedido 88', '', ''], ['00002', '', '', ''], ['00003', 'Codigo', 'Descripcion', 'Cantidad']]);
  await selectSheetRow(page, '00003');
  await widget(page, 'xls_add').click();
  await answer(page, 'copy from existing', CANCEL);
  assert.deepEqual(await entries(page, 'xls_configurations'), ['']);
  await selectSheetRow(page, '00003');
  await widget(page, 'xls_add').click();
  await answer(page, 'copy from existing', NO);
  assert.equal(await answer(page, 'Create new header'), `Create new header: ${ORDER}`);
  await page.waitForFunction(() => document.querySelectorAll('[data-name="xls_mapview"] .webui-tv-rows [data-r]').length === 3);
  assert.equal((await cell(page, 'xls_mapview', 'Descripcion', 1).textContent()).trim(), '');
  await closeMapping(page);
  assert.equal((await activity(page)).length, before + 2);
  await close();
});

test('"Eliminar" asks, logs twice, and leaves the type without configuration', async () => {
  const { page, close } = await signIn(context);
  const before = (await activity(page)).length;
  await openMapping(page, 3);
  assert.equal(await chosen(page, 'xls_configurations'), ORDER);
  await widget(page, 'xls_delete').click();
  assert.equal(await answer(page, 'delete the configuration', YES), `Do you want to delete the configuration '${ORDER}'?`);
  await page.waitForFunction(() => document.querySelectorAll('[data-name="xls_mapview"] .webui-tv-rows [data-r]').length === 0);
  assert.deepEqual(await entries(page, 'xls_configurations'), ['']);
  assert.ok(await widget(page, 'xls_delete').isDisabled());
  assert.deepEqual(await tableRows(page, 'xls_preview'), []);
  await closeMapping(page);
  const records = (await activity(page)).slice(before);
  assert.equal(records.length, 2);
  assert.match(records[0], new RegExp(`^XLS header deleted: id: [0-9A-F-]{36}, \\(${ORDER}\\)\\|xsd_template$`));
  assert.equal(records[1], records[0].replace('xsd_template', 'document_type'));
  await close();
});

test('an attachment that is no workbook shows the reader\'s message above the empty sheet', async () => {
  const { page, close } = await signIn(context);
  await openMapping(page, 4);
  const message = widget(page, 'xls_sheet_error');
  await message.waitFor();
  assert.match(await message.textContent(), /not an \.xlsx workbook/);
  assert.deepEqual(await tableRows(page, 'xls_sheet'), []);
  await closeMapping(page);
  await close();
});

for (const viewport of [{ width: 1280, height: 720 }, { width: 1920, height: 1080 }]) {
  test(`the dialog's parts at ${viewport.width}x${viewport.height}`, async () => {
    const { page, close } = await signIn(context, viewport);
    await openMapping(page, 0);
    const box = mappingDialog(page);
    await assertScreen(page, {
      toolbar: widget(page, 'xls_toolbar'),
      mapping: widget(page, 'xls_mapview'),
      sheet: widget(page, 'xls_sheet'),
      preview: widget(page, 'xls_preview'),
      accept: widget(page, 'xls_accept'),
      cancel: widget(page, 'xls_cancel'),
    }, { fill: false });
    for (const name of ['xls_configurations', 'xls_add', 'xls_save', 'xls_currencies', 'xls_delete', 'xls_run',
      'xls_preview_rows']) {
      if (await widget(page, name).isDisabled()) assert.ok((await widget(page, name).boundingBox()).width > 0, name);
      else await assertVisible(widget(page, name), name);
    }
    // As wide as the window allows: a dialog keeps a small margin inside the window.
    assert.ok((await box.boundingBox()).width >= viewport.width - 18);
    await saveScreenshot(page, 'xls-mapping');
    // Escape in the dialog's content cancels it.
    await widget(page, 'xls_configurations').focus();
    await page.keyboard.press('Escape');
    await widget(page, 'xls_mapping').waitFor({ state: 'detached' });
    await page.waitForFunction(() => document.querySelector('[data-name="result"]').textContent === 'closed');
    await close();
  });
}
