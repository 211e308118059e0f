// The spreadsheet types page over the headers of a job's types with master keys: the list
// under the period boxes (today's types, the previous month with the whole of its last day),
// a header's activity newest first with its icons, emptied by a period change, and the
// download: the list shown at that moment as CSV in Windows-1252 ("é" as 0xE9, inner quotes
// doubled, LF line ends).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, useProgram } from './qmv-helpers.mjs';
import { checkSizes, choose, expand, openJobs } from './jobs-helpers.mjs';
import { doctypesData } from './doctypes-helpers.mjs';

const data = makeDataFolder();
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    doctypesData(data, 'keys', 'Hojas');
  },
});

const headers = (page) => named(page, 'doctypes_xls_headers');
const activity = (page) => named(page, 'doctypes_xls_activity');

async function openXls() {
  const page = await openJobs(run);
  await expand(page, 'Hojas');
  await choose(page, 'Hojas', 'Tipos XLS');
  return page;
}

// The texts of column `column` of a table view's rows.
async function viewColumn(view, column) {
  return view.locator(`[data-r] [data-c="${column}"]`).allTextContents();
}

async function columnIs(view, column, expected) {
  for (let i = 0; i < 100; i += 1) {
    const texts = (await viewColumn(view, column)).map((t) => t.trim());
    if (JSON.stringify([...texts].sort()) === JSON.stringify([...expected].sort())) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.deepEqual((await viewColumn(view, column)).map((t) => t.trim()).sort(), [...expected].sort());
}

async function download(page) {
  const context = page.context();
  const fromPopup = context.waitForEvent('page').then((popup) => popup.waitForEvent('download'));
  const [file] = await Promise.all([Promise.race([page.waitForEvent('download'), fromPopup]),
    named(page, 'doctypes_xls_download').click()]);
  return { name: file.suggestedFilename(), bytes: readFileSync(await file.path()) };
}

const FIRST_LINE = '"SVKEY","Cabecera","Nombre","Versión","Fecha de alta","Fecha de modificación"\n';

test('the headers under the periods, and a header\'s activity emptied by a period change', async () => {
  const page = await openXls();
  const all = ['Fecha,"Importe",Descripción del café', 'Código;Total', 'Mes pasado 10h', 'Mes pasado 0h'];
  await columnIs(headers(page), 1, all);
  await named(page, 'doctypes_xls_created').selectOption({ label: 'Hoy' });
  await columnIs(headers(page), 1, ['Fecha,"Importe",Descripción del café']);
  await named(page, 'doctypes_xls_created').selectOption({ label: 'Creado' });
  await named(page, 'doctypes_xls_modified').selectOption({ label: 'Mes anterior' });
  await columnIs(headers(page), 1, ['Mes pasado 10h', 'Mes pasado 0h']);
  await named(page, 'doctypes_xls_modified').selectOption({ label: 'Modificado' });
  await columnIs(headers(page), 1, all);

  await headers(page).locator('[data-r]', { hasText: 'Descripción' }).locator('[data-c="1"]').click();
  await columnIs(activity(page), 2, ['XlsHeaderChecked', 'XlsHeaderMapped']);
  assert.deepEqual((await viewColumn(activity(page), 2)).map((t) => t.trim()), ['XlsHeaderChecked', 'XlsHeaderMapped']);
  assert.deepEqual((await viewColumn(activity(page), 4)).map((t) => t.trim()), ['0.00', '1.50']);
  const icons = await activity(page).locator('[data-r] [data-c="0"] img').evaluateAll((images) =>
    images.map((image) => image.getAttribute('src')));
  assert.ok(icons.every((src) => src.endsWith('qmv/icons_o/24x24/information.png')), icons.join());
  await named(page, 'doctypes_xls_created').selectOption({ label: 'Esta semana' });
  await columnIs(activity(page), 2, []);
  await checkSizes(page, 'jobs-doctypes-xls', {
    toolbar: named(page, 'doctypes_xls_toolbar'),
    headers: headers(page),
    activity: activity(page),
  });
  await page.context().close();
});

test('the download holds the rows shown under the periods of the moment, in Windows-1252', async () => {
  const page = await openXls();
  await columnIs(headers(page), 1, ['Fecha,"Importe",Descripción del café', 'Código;Total', 'Mes pasado 10h', 'Mes pasado 0h']);
  await named(page, 'doctypes_xls_created').selectOption({ label: 'Hoy' });
  await columnIs(headers(page), 1, ['Fecha,"Importe",Descripción del café']);
  const file = await download(page);
  assert.match(file.name, /^vx_data_\d{4}-\d\d-\d\d \d\d[:_]\d\d[:_]\d\d\.csv$/);
  const text = file.bytes.toString('latin1');
  const lines = text.split('\n');
  assert.equal(lines.length, 3, 'two lines, each ended by a line feed');
  assert.equal(lines[0] + '\n', FIRST_LINE);
  assert.match(lines[1], /^"K1","Fecha,""Importe"",Descripción del café","Tipo K1-1","1","\d{4}-\d\d-\d\d 09:00:00","\d{4}-\d\d-\d\d 09:00:00"$/);
  assert.ok(file.bytes.includes(0xE9), 'é is one byte, 0xE9');
  assert.ok(!file.bytes.includes(0xC3), 'no UTF-8');

  await named(page, 'doctypes_xls_modified').selectOption({ label: 'Mes anterior' });
  await columnIs(headers(page), 1, []);
  const empty = await download(page);
  assert.equal(empty.bytes.toString('latin1'), FIRST_LINE);
  await page.context().close();
});
