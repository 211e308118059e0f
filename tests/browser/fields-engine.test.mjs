// The capture-zone dialog's OCR engine page: the crops before and after treatment, the
// treatment toolbar and the engines table, every choice read again at once.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { saveScreenshot } from './helpers.mjs';
import {
  closeDialog, fieldDialog, openZone, signIn, storedZone, useFieldsServer, valueShown, widget,
} from './fields-helpers.mjs';

const context = useFieldsServer(test);

async function showEnginePage(page) {
  await widget(page, 'field_properties_menu').getByText('Motor OCR').click();
  await widget(page, 'field_engines').waitFor();
}

// The engines table's row of an engine label: its cells and classes.
async function engineRow(page, label) {
  const row = widget(page, 'field_engines').locator('tr', { has: page.locator(`[data-name="engine_${label}"]`) });
  return { cells: await row.locator('td').allTextContents(), classes: (await row.getAttribute('class')) ?? '' };
}

test('a treatment choice reads again and changes the after-crop', async () => {
  const { page, close } = await signIn(context, 'ana');
  await openZone(page, 'open_Codigo');
  await widget(page, 'field_refresh').click();
  await showEnginePage(page);
  const folder = await widget(page, 'document_folder').textContent();
  const crop = path.join(folder, 'Codigo.bmp');
  await page.waitForFunction(() => document.querySelector('[data-name="treat_dilate"]')?.textContent.includes('[0]'));
  // Every treatment button lies within the page (400 px wide).
  const area = await widget(page, 'field_page_engine').boundingBox();
  for (const name of ['treat_fit', 'treat_mode', 'treat_filter', 'treat_dilate', 'treat_erode']) {
    const box = await widget(page, name).boundingBox();
    assert.ok(box.x >= area.x && box.x + box.width <= area.x + area.width + 0.5,
      `${name} ${box.x}+${box.width} within ${area.x}+${area.width}`);
  }
  await saveScreenshot(page, 'fields-engine-treatment');
  const before = readFileSync(crop);
  await widget(page, 'treat_dilate').click();
  await page.locator('.dropdown-menu:visible').getByText('Engordar alto', { exact: true }).click();
  await page.waitForFunction(() => document.querySelector('[data-name="treat_dilate"]').textContent.includes('[2]'));
  assert.equal((await storedZone(page, 'Codigo')).properties.dilate, '2');
  assert.notDeepEqual(readFileSync(crop), before, 'the treated crop changed');
  assert.deepEqual(readFileSync(`${crop}.src.bmp`).length > 0, true);
  // The fit button toggles, each click a reading.
  await widget(page, 'treat_fit').click();
  await page.waitForFunction(() => document.querySelector('[data-name="treat_fit"]').textContent.includes('ON'));
  assert.match(await widget(page, 'treat_fit').getAttribute('class'), /active/);
  await widget(page, 'treat_fit').click();
  await page.waitForFunction(() => document.querySelector('[data-name="treat_fit"]').textContent.includes('OFF'));
  assert.equal((await storedZone(page, 'Codigo')).properties.adjusttotext, 'false');
  assert.match((await engineRow(page, 'Varnex OCR')).cells[3], /FACTURA 4711/);
  await saveScreenshot(page, 'fields-engine-1280x1000');
  await closeDialog(page);
  await close();
});

test('"PDF Text" reads the text layer of the PDF the page names; Nuance cannot be chosen', async () => {
  const { page, close } = await signIn(context, 'ana');
  await openZone(page, 'open_Codigo');
  await showEnginePage(page);
  await widget(page, 'engine_Nuance').click({ force: true });
  await page.waitForTimeout(300);
  assert.equal((await storedZone(page, 'Codigo')).properties.ocrengine, undefined, 'Nuance is not installed');
  await closeDialog(page);

  await openZone(page, 'open_Texto');
  await widget(page, 'field_refresh').click();
  await showEnginePage(page);
  await page.waitForFunction(() => /INV-2024-77/.test(document.querySelector('[data-name="field_engines"]').textContent));
  const row = await engineRow(page, 'PDF Text');
  assert.equal(row.cells[1], '100');
  assert.equal(row.cells[2], 'INV-2024-77');
  assert.match(row.classes, /success/);
  // Choosing "Tesseract" stores its own name and reads the image instead.
  await widget(page, 'engine_Tesseract').click();
  await page.waitForFunction(() => document.querySelector('[data-name="field_engines"] tbody tr:nth-child(3)').className.match(/success|warning|danger/));
  assert.equal((await storedZone(page, 'Texto')).properties.ocrengine, 'Tesseract (free)');
  await closeDialog(page);
  await close();
});

test('"MarkDetection" judges a ticked and an empty box with the check form', async () => {
  const { page, close } = await signIn(context, 'ana');
  await openZone(page, 'open_Marca');
  // A check-box index field gives its own values, which the zone cannot change.
  assert.equal(await widget(page, 'field_CheckTrue').inputValue(), 'MARCADO');
  assert.equal(await widget(page, 'field_CheckFalse').isDisabled(), true);
  assert.equal(await widget(page, 'field_Davezar').isVisible(), false, 'the data form is hidden');
  await widget(page, 'field_refresh').click();
  await valueShown(page, 'MARCADO');
  await closeDialog(page);

  await openZone(page, 'open_Casilla');
  assert.equal(await widget(page, 'field_CheckTrue').isDisabled(), false);
  await widget(page, 'field_TriggerLevel').fill('30');
  await widget(page, 'field_refresh').click();
  await valueShown(page, 'NO');
  await showEnginePage(page);
  assert.equal((await engineRow(page, 'MarkDetection')).cells[2], 'NO');
  await closeDialog(page);
  await close();
});
