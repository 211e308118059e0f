// The capture-zone dialog's data-capture page: every change read again at once while
// automatic refresh is on, stored in the type file, with the reading in the result row.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { WINDOW_SIZES, assertVisible, saveScreenshot } from './helpers.mjs';
import {
  closeDialog, fieldDialog, openZone, resultIs, resultRow, signIn, storedZone, useFieldsServer, valueShown, widget,
} from './fields-helpers.mjs';

const context = useFieldsServer(test);

test('the dialog opens on the capture page with its menu, rows and footer at both window sizes', async () => {
  const { page, close } = await signIn(context, 'ana');
  const box = await openZone(page, 'open_Codigo');
  assert.equal(await widget(page, 'field_properties').locator('.modal-title').textContent(),
    'Propiedades zona de captura: Código de factura');
  assert.deepEqual(await widget(page, 'field_properties_menu').locator('a, .nav-link').allTextContents(),
    ['Captura datos', 'Motor OCR', 'Triggers Enlazados', 'Extracción Adv.']);
  assert.equal(await box.evaluate((el) => Math.round(el.getBoundingClientRect().width)), 740);
  assert.equal(await widget(page, 'field_Charset').inputValue(), 'Cualquier carácter');
  assert.equal(await widget(page, 'field_ZonePage').locator('option:checked').textContent(), 'Primera');
  assert.equal(await widget(page, 'field_autorefresh').locator('input').isChecked(), true);
  for (const { width, height } of WINDOW_SIZES) {
    await page.setViewportSize({ width, height });
    for (const name of ['field_help', 'field_refresh', 'field_delete', 'field_close', 'field_Davezar'])
      await assertVisible(widget(page, name), name);
    await saveScreenshot(page, `fields-capture-${width}x${height}`);
  }
  await closeDialog(page);
  await close();
});

// "Permitir espacios" shows what the reader does with nothing stored (spaces kept), and a
// "Refrescar" that nobody changed anything for stores nothing.
test('Refrescar without a change keeps every stored setting and the spaces of the value', async () => {
  const { page, close } = await signIn(context, 'ana');
  const before = await storedZone(page, 'Codigo');
  assert.equal(before.properties.allowspaces, undefined, 'the fixture stores no spaces setting');
  await openZone(page, 'open_Codigo');
  assert.equal(await widget(page, 'field_allowspaces').locator('input').isChecked(), true);
  assert.equal(await widget(page, 'field_allowcr').locator('input').isChecked(), true);
  await widget(page, 'field_refresh').click();
  await valueShown(page, /^FACTURA 4711$/);
  assert.deepEqual((await storedZone(page, 'Codigo')).properties, before.properties);
  // The person's own change is stored, and read with at once.
  await widget(page, 'field_allowspaces').locator('input').uncheck();
  await valueShown(page, /^FACTURA4711$/);
  assert.deepEqual((await storedZone(page, 'Codigo')).properties, { ...before.properties, allowspaces: 'false' });
  await widget(page, 'field_allowspaces').locator('input').check();
  await valueShown(page, /^FACTURA 4711$/);
  assert.equal((await storedZone(page, 'Codigo')).properties.allowspaces, 'true');
  await closeDialog(page);
  await close();
});

test('a kind change with automatic refresh stores the code and shows the value read', async () => {
  const { page, close } = await signIn(context, 'ana');
  await openZone(page, 'open_Importe');
  await widget(page, 'field_Davezar').selectOption({ label: "Buscar importe, ',' (coma) como separador decimal" });
  const row = await valueShown(page, '1234,50');
  assert.equal(row.cells[1], '1234,50');
  assert.match(row.cells[2], /TOTAL 1\.234,50/);
  assert.equal(row.cells[3], 'Varnex OCR');
  assert.match(row.classes, /success|warning|danger/);
  assert.equal((await storedZone(page, 'Importe')).properties.Davezar, '8');
  await closeDialog(page);
  await close();
});

test('with automatic refresh off an edit reaches the field only with Refrescar', async () => {
  const { page, close } = await signIn(context, 'ana');
  await openZone(page, 'open_Codigo');
  await widget(page, 'field_autorefresh').locator('input').uncheck();
  await widget(page, 'field_removestring').fill('FACTURA');
  await widget(page, 'field_removestring').press('Tab');
  await closeDialog(page);
  assert.equal((await storedZone(page, 'Codigo')).properties.removestring ?? '', '');
  // The box is kept for the user: it opens unchecked; "Refrescar" applies the edit.
  await openZone(page, 'open_Codigo');
  assert.equal(await widget(page, 'field_autorefresh').locator('input').isChecked(), false);
  await widget(page, 'field_removestring').fill('FACTURA');
  await widget(page, 'field_refresh').click();
  await valueShown(page, '4711');
  assert.equal((await storedZone(page, 'Codigo')).properties.removestring, 'FACTURA');
  await widget(page, 'field_autorefresh').locator('input').check();
  await closeDialog(page);
  await close();
});

test('an expression example puts its expression into the line and reads with it', async () => {
  const { page, close } = await signIn(context, 'ana');
  await openZone(page, 'open_Codigo');
  await widget(page, 'field_regexp_help').click();
  await page.locator('.dropdown-menu:visible').getByText('\\d{4} \\d{4} info: 4 digits+space+4 digits', { exact: true }).waitFor();
  await page.locator('.dropdown-menu:visible').getByText('\\b\\d+\\d info: space+number+space', { exact: true }).click();
  await page.waitForFunction(() => document.querySelector('[data-name="field_regexp"]').value === '\\b\\d+\\d');
  await valueShown(page, '4711');
  assert.equal((await storedZone(page, 'Codigo')).properties.regexp, '\\b\\d+\\d');
  await closeDialog(page);
  await close();
});

test('"Actual" on page 3 stores -3 and reads the third page', async () => {
  const { page, close } = await signIn(context, 'ana');
  await widget(page, 'page_3').click();
  await resultIs(page, 'page 3');
  await openZone(page, 'open_Codigo');
  // Earlier tests left an expression and a removal on the zone; the page change applies both lines.
  await widget(page, 'field_regexp').fill('');
  await widget(page, 'field_removestring').fill('');
  await widget(page, 'field_ZonePage').selectOption({ index: 2 });
  await valueShown(page, 'TRES');
  assert.equal((await storedZone(page, 'Codigo')).page_rule, -3);
  await widget(page, 'field_ZonePage').selectOption({ index: 0 });
  await valueShown(page, /^(?!TRES$)./);
  assert.equal((await storedZone(page, 'Codigo')).page_rule, 0);
  await closeDialog(page);
  await close();
});

test('a field renamed "../x" writes its crops inside the document folder', async () => {
  const { page, close } = await signIn(context, 'ana');
  await openZone(page, 'open_Importe');
  await widget(page, 'field_datafield').fill('../x');
  await widget(page, 'field_refresh').click();
  const folder = await widget(page, 'document_folder').textContent();
  await valueShown(page, /TOTAL/, 3);
  assert.ok(existsSync(path.join(folder, '..%2Fx.bmp')), 'treated crop');
  assert.ok(existsSync(path.join(folder, '..%2Fx.bmp.src.bmp')), 'untreated crop');
  assert.ok(!existsSync(path.join(folder, '..', 'x.bmp')), 'nothing outside the folder');
  assert.ok(await storedZone(page, '../x'));
  await closeDialog(page);
  await close();
});
