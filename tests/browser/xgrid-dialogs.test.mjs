// The capture-table column dialogs on the capture-table fixture (programs/tests/xgrid_testdata.h:
// a table drawn by its module over a page of printed, known words), opened from the test
// screen of xgrid_dialogs_test_server as the column menu and the panel open them: the column
// reading dialog reads the column's cells with Tesseract, recolours on the engine and
// treatment choices and steps to the last cell; the table options switch a column to
// "Personalizado" and back and keep an override for the document's type.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WINDOW_SIZES, assertScreen, assertVisible, saveScreenshot, signInAs, useTestServer, widget } from './helpers.mjs';
import { startSessionTestServer } from './test-server.mjs';

const context = useTestServer(test, () => startSessionTestServer(['webserver', 'canvas', 'xgrid_dialogs_test_server'], {
  prefix: 'varn-xgrid-dialogs-',
  name: 'capture-table dialogs test server',
  timeout: 20000,
}));

// Every reading runs Tesseract under the progress dialog: the waits allow for a loaded machine.
function signIn(viewport = WINDOW_SIZES[0]) {
  return signInAs(context, 'ana', (page) => widget(page, 'open_config'), { viewport, timeout: 90000 });
}

const dialogBox = (page, name) => widget(page, name).locator('.modal-content').first();

async function resultRow(page) {
  const row = widget(page, 'column_result').locator('tr').nth(1);
  return { cells: await row.locator('td').allTextContents(), classes: (await row.getAttribute('class')) ?? '' };
}

// Waits until the result row's value reads `value`.
function valueIs(page, value) {
  return page.waitForFunction((expected) => {
    const row = document.querySelectorAll('[data-name="column_result"] tr')[1];
    return row && row.querySelectorAll('td')[1]?.textContent === expected;
  }, value);
}

// The text of a drop-down's chosen entry.
function chosen(select) {
  return select.evaluate((element) => element.options[element.selectedIndex]?.text ?? '');
}

async function engineRows(page) {
  return widget(page, 'column_engines').locator('tr').evaluateAll((rows) => rows.slice(1).map((row) => ({
    cells: [...row.querySelectorAll('td')].map((cell) => cell.textContent.trim()),
    classes: row.className,
  })));
}

test('the reading dialog reads the column\'s cells and steps to the last one', async () => {
  for (const size of [WINDOW_SIZES[0], WINDOW_SIZES[2]]) {
    const { page, close } = await signIn(size);
    await widget(page, 'open_ocr_C1').click();
    const box = dialogBox(page, 'column_properties');
    await box.waitFor();
    await valueIs(page, 'Tornillos');
    const first = await resultRow(page);
    assert.equal(first.cells[3], 'Tesseract');
    assert.ok(Number(first.cells[0]) > 50, `confidence ${first.cells[0]}`);
    assert.match(first.classes, Number(first.cells[0]) > 80 ? /success/ : /warning/);
    await assertScreen(page, {
      menu: widget(page, 'column_properties_menu'),
      page: widget(page, 'column_page_capture'),
      footer: widget(page, 'column_close'),
    }, { fill: false });
    await saveScreenshot(page, 'xgrid-dialogs-reading');

    // "Siguiente" reaches the last cell and stops there; "Anterior" goes back.
    await widget(page, 'column_next').click();
    await valueIs(page, 'Tuercas');
    await widget(page, 'column_next').click();
    await valueIs(page, 'Arandelas');
    await widget(page, 'column_next').click();
    await page.waitForTimeout(300);
    assert.equal((await resultRow(page)).cells[1], 'Arandelas', 'past the last cell nothing changes');
    await widget(page, 'column_previous').click();
    await valueIs(page, 'Tuercas');
    await widget(page, 'column_close').click();
    await page.waitForFunction(() => document.querySelector('[data-name="ocr_state"]').textContent.endsWith('|gone'));
    await close();
  }
});

test('engine and treatment choices read the cell again and recolour its engine row', async () => {
  const { page, close } = await signIn();
  await widget(page, 'open_ocr_C1').click();
  await dialogBox(page, 'column_properties').waitFor();
  await valueIs(page, 'Tornillos');
  await widget(page, 'column_properties_menu').getByText('Motor OCR').click();
  await assertVisible(widget(page, 'column_crop_before'), 'the crop as cut');
  await assertVisible(widget(page, 'column_crop_after'), 'the crop as treated');
  let rows = await engineRows(page);
  assert.deepEqual(rows.map((row) => row.cells[0]), ['Tesseract', 'PDF Text', 'MarkDetection'],
    'engines not installed here are not offered');
  assert.match(rows[0].classes, /success|warning/);
  assert.match(rows[0].cells[2], /Tornillos/);

  // The page's words inside the cell: full confidence, its own row coloured.
  await widget(page, 'engine_PDF Text').click();
  await page.waitForFunction(() => {
    const row = document.querySelectorAll('[data-name="column_engines"] tr')[2];
    return row && row.className.includes('success') && row.textContent.includes('Tornillos');
  });
  rows = await engineRows(page);
  assert.equal(rows[1].cells[1], '100');
  assert.doesNotMatch(rows[0].classes, /success|warning|danger/, 'only the engine that read is coloured');

  // A mark on a cell of printed text: the check form takes the data form's place.
  await widget(page, 'engine_MarkDetection').click();
  await page.waitForFunction(() => {
    const row = document.querySelectorAll('[data-name="column_engines"] tr')[3];
    return row && /success|warning|danger/.test(row.className);
  });
  await widget(page, 'column_properties_menu').getByText('Captura datos').click();
  await assertVisible(widget(page, 'column_CheckMethod'), 'the mark-detection form');
  assert.equal(await widget(page, 'column_Davezar').isVisible(), false);

  // Back to Tesseract, thickened strokes: the treatment button shows its level.
  await widget(page, 'column_properties_menu').getByText('Motor OCR').click();
  await widget(page, 'engine_Tesseract').click();
  await page.waitForFunction(() => document.querySelectorAll('[data-name="column_engines"] tr')[1].className.length > 0);
  await widget(page, 'treat_dilate').click();
  await page.locator('.dropdown-menu:visible').getByText('Engordar alto', { exact: true }).click();
  await page.waitForFunction(() => document.querySelector('[data-name="treat_dilate"]').textContent.includes('[2]'));
  await widget(page, 'treat_fit').click();
  await page.waitForFunction(() => document.querySelector('[data-name="treat_fit"]').textContent.includes('ON'));
  await saveScreenshot(page, 'xgrid-dialogs-engines');
  await widget(page, 'column_close').click();
  await page.waitForFunction(() => document.querySelector('[data-name="ocr_state"]').textContent.length > 0);
  // "Cualquier texto" stores any text as "6".
  assert.equal(await widget(page, 'ocr_state').textContent(), 'Tesseract (free)|6|true|2|gone');
  await close();
});

test('the table options switch a column to "Personalizado" and back and keep a type\'s override', async () => {
  const { page, close } = await signIn();
  await widget(page, 'open_config').click();
  const box = dialogBox(page, 'column_config');
  await box.waitFor();
  await widget(page, 'column_config_column').selectOption('Importe');
  await widget(page, 'column_config_type').waitFor();
  const table = widget(page, 'column_config_table');
  assert.match(await table.locator('tr').first().textContent(), /Facturas/, 'the document type names the third column');
  assert.equal(await widget(page, 'column_config_readonly').count(), 0);

  await widget(page, 'column_config_type').selectOption('Personalizado');
  await assertVisible(widget(page, 'column_config_readonly'), 'the read-only choice');
  await assertVisible(widget(page, 'column_config_function'), 'the function choice');
  assert.equal(await widget(page, 'column_config_function').locator('option').count(), 24);
  await widget(page, 'column_config_type').selectOption('Alphanumeric');
  await widget(page, 'column_config_readonly').waitFor({ state: 'detached' });

  const override = widget(page, 'column_config_description_override');
  assert.equal(await override.inputValue(), '<default>');
  await override.fill('Precio unitario');
  await override.press('Tab');
  await saveScreenshot(page, 'xgrid-dialogs-options');
  await widget(page, 'column_config_close').click();
  await box.waitFor({ state: 'detached' });

  // A second opening shows the column shown last for the type, with its override.
  await widget(page, 'open_config').click();
  await dialogBox(page, 'column_config').waitFor();
  assert.equal(await chosen(widget(page, 'column_config_column')), 'Importe');
  assert.equal(await widget(page, 'column_config_description_override').inputValue(), 'Precio unitario');
  assert.equal(await chosen(widget(page, 'column_config_type')), 'Alphanumeric');
  await widget(page, 'column_config_close').click();
  await close();
});
