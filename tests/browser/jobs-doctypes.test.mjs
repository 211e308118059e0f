// The document types page of a job with 201 types (mixed states, types of two editors and of
// no one, one whose definition file is gone): the 200 newest with the totals, the filters,
// the search a second after the last key (one population for a burst, at once on Enter, a
// quote and "%" matched as typed), the state and lock buttons with what they store, the
// removal of the type without definition followed by a deletion of ticked types, and Cancel.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, useProgram } from './qmv-helpers.mjs';
import { checkSizes, choose, dialogWithTitle, expand, openJobs } from './jobs-helpers.mjs';
import { answer, columnTexts, doctypesData, rowWith } from './doctypes-helpers.mjs';

const data = makeDataFolder();
let jobId = '';
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    jobId = doctypesData(data, 'types', 'Tipos', '201').split('@')[1];
  },
});

const NAME = 1;
const table = (page) => named(page, 'doctypes_table');

function stored(name, column) {
  return query(data, `SELECT ${column} FROM qmv_jobtypes WHERE id_job = '${jobId}' AND name = '${name}'`)
    .map((row) => row[0]);
}

async function openTypes() {
  const page = await openJobs(run);
  await expand(page, 'Tipos');
  await choose(page, 'Tipos', 'Tipos de documento');
  await named(page, 'doctypes_total').waitFor();
  return page;
}

async function total(page) {
  return (await named(page, 'doctypes_total').textContent()).trim();
}

// Counts the list's populations from now on: each one puts a new table element on the page.
async function countPopulations(page) {
  await page.evaluate(() => {
    window.doctypesPopulations = 0;
    const list = document.querySelector('[data-name="doctypes_list"]');
    new MutationObserver((changes) => {
      for (const change of changes)
        for (const node of change.addedNodes)
          if (node.nodeType === 1 && (node.matches('[data-name="doctypes_table"]') ||
              node.querySelector('[data-name="doctypes_table"]'))) window.doctypesPopulations += 1;
    }).observe(list, { childList: true, subtree: true });
  });
  return () => page.evaluate(() => window.doctypesPopulations);
}

async function button(row, tooltip) {
  return row.locator(`button[title="${tooltip}"]`);
}

test('the 200 newest types with the totals of all of them and the uses of those shown', async () => {
  const page = await openTypes();
  const names = await columnTexts(table(page), NAME);
  assert.equal(names.length, 201, '200 types and the totals row');
  assert.equal(names[0], 'Tipo 201');
  assert.equal(names[199], 'Tipo 002');
  assert.equal(await total(page), 'Total tipos: 201 (Vista parcial, mostrando 200 primeros)');
  // Types 2 to 201 are shown, with their numbers as uses.
  assert.equal((await named(page, 'doctypes_uses').textContent()).trim(), 'Usos: 20300');
  const headers = await table(page).locator('tr').first().locator('th, td').allTextContents();
  assert.deepEqual(headers.map((h) => h.trim()), ['#', 'Nombre', 'Version', 'Actividad', 'Estado', 'Usos', 'Creado',
    'Modificado', 'Edición', 'Padre', 'Detectable', 'Último editor']);
  const row = rowWith(table(page), 'Tipo 006');
  assert.match(await row.textContent(), /eva/);
  assert.ok(await (await button(row, 'Fijar estado a revisar')).evaluate((b) => b.classList.contains('btn-success')));
  assert.ok(await (await button(row, 'Bloqueado para edición')).evaluate((b) => b.classList.contains('btn-success')));
  // The legacy state "0" shows as not configured.
  assert.ok(await (await button(rowWith(table(page), 'Tipo 003'), 'Fijar estado a NO configurado'))
    .evaluate((b) => b.classList.contains('btn-success')));
  await checkSizes(page, 'jobs-doctypes', {
    toolbar: named(page, 'doctypes_toolbar'),
    list: named(page, 'doctypes_list'),
  });
  await page.context().close();
});

test('the filters: no user\'s types, the types to configure, each editor\'s', async () => {
  const page = await openTypes();
  const filter = named(page, 'doctypes_filter');
  const entries = (await filter.locator('option').allTextContents()).map((t) => t.trim());
  assert.deepEqual(entries.slice(0, 3), ['Tipos de cualquier usuario', 'Tipos de sistema', 'Tipos no configurados']);
  assert.deepEqual(entries.slice(3).sort(), ['eva', 'luis']);
  // Every third type is eva's, every fifth of the others luis's; a quarter waits for configuration.
  for (const [entry, count] of [['Tipos de sistema', 107], ['Tipos no configurados', 51], ['eva', 67], ['luis', 27]]) {
    await filter.selectOption({ label: entry });
    await page.waitForFunction(([expected]) =>
      document.querySelector('[data-name="doctypes_total"]')?.textContent.trim() === expected,
    [`Total tipos: ${count}`]);
  }
  const names = await columnTexts(table(page), NAME);
  assert.ok(names.slice(0, -1).every((n) => Number(n.slice(5)) % 5 === 0), names.join());
  await page.context().close();
});

test('the search runs once a second after a burst of keys, at once on Enter, as typed', async () => {
  const page = await openTypes();
  const populations = await countPopulations(page);
  const search = named(page, 'doctypes_search');
  await search.click();
  await search.pressSequentially('TIPO 01', { delay: 40 });
  await page.waitForFunction(() =>
    document.querySelector('[data-name="doctypes_total"]')?.textContent.trim() === 'Total tipos: 9');
  await new Promise((resolve) => setTimeout(resolve, 1500));
  assert.equal(await populations(), 1, 'one population for the burst');
  assert.deepEqual((await columnTexts(table(page), NAME)).slice(0, 3), ['Tipo 019', 'Tipo 018', 'Tipo 017']);

  await search.fill('"siete"');
  await search.press('Enter');
  await page.waitForFunction(() =>
    document.querySelector('[data-name="doctypes_total"]')?.textContent.trim() === 'Total tipos: 1');
  assert.equal(await populations(), 2, 'Enter populates at once');
  assert.equal((await columnTexts(table(page), NAME))[0], 'Tipo "siete"');
  await search.fill('100%');
  await search.press('Enter');
  await rowWith(table(page), 'Tipo 100% útil').waitFor();
  assert.equal(await total(page), 'Total tipos: 1');
  await page.context().close();
});

test('the state buttons store the state; the lock buttons release a free type or tell why not', async () => {
  const page = await openTypes();
  const row = rowWith(table(page), 'Tipo 010');
  await (await button(row, 'Fijar estado a configurado')).click();
  await row.locator('button.btn-success[title="Fijar estado a configurado"]').waitFor();
  assert.deepEqual(stored('Tipo 010', 'status'), ['configured']);
  assert.equal(await row.locator('button.btn-success[title="Fijar estado a revisar"]').count(), 0);
  await (await button(row, 'Fijar estado a revisar')).click();
  await row.locator('button.btn-success[title="Fijar estado a revisar"]').waitFor();
  assert.deepEqual(stored('Tipo 010', 'status'), ['toreview']);
  assert.equal(await row.locator('button.btn-success').count(), 2, 'the state and the lock');

  // Type 6 is held by eva: the administrator cannot release it.
  const held = rowWith(table(page), 'Tipo 006');
  await (await button(held, 'Edición terminada')).click();
  await held.locator('button.btn-success[title="Bloqueado para edición"]').waitFor();
  assert.equal(await held.locator('button.btn-success[title="Edición terminada"]').count(), 0);
  assert.deepEqual(stored('Tipo 006', 'editstatus'), ['1']);
  await (await button(held, 'Bloqueado para edición')).click();
  await answer(page, 'Atención', 'No se puede bloquear para edición desde aquí.', 'Ok');
  // Type 2 is no one's: the release succeeds.
  const free = rowWith(table(page), 'Tipo 002');
  await (await button(free, 'Edición terminada')).click();
  await free.locator('button.btn-success[title="Edición terminada"]').waitFor();
  assert.deepEqual(stored('Tipo 002', 'editstatus'), ['0']);
  await page.context().close();
});

test('a type without definition is removed on Yes; the ticked rows below it are then the types deleted', async () => {
  const page = await openTypes();
  const missing = rowWith(table(page), 'Tipo 004');
  const question = 'Este tipo existe en la base de datos pero no en el disco, ¿Desea quitarlo de la base de datos?';
  await (await button(missing, 'Fijar estado a configurado')).click();
  await answer(page, 'Atención', question, 'Cancel');
  assert.equal(await missing.count(), 1, 'Cancel keeps the row');
  assert.equal(stored('Tipo 004', 'id_type').length, 1);
  await (await button(missing, 'Fijar estado a configurado')).click();
  await answer(page, 'Atención', question, 'Yes');
  await missing.waitFor({ state: 'detached' });
  assert.equal(stored('Tipo 004', 'id_type').length, 0);

  // Nothing ticked: no question.
  await named(page, 'doctypes_delete').click();
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(await dialogWithTitle(page, 'Borrar elementos').count(), 0);
  for (const name of ['Tipo 005', 'Tipo 003', 'Tipo 002']) await rowWith(table(page), name).locator('input[type=checkbox]').check();
  await named(page, 'doctypes_delete').click();
  await answer(page, 'Borrar elementos', "¿Desea eliminar '3' elementos?", 'Cancel');
  assert.equal(stored('Tipo 005', 'id_type').length, 1, 'Cancel deletes nothing');
  await named(page, 'doctypes_delete').click();
  await answer(page, 'Borrar elementos', "¿Desea eliminar '3' elementos?", 'Yes');
  await rowWith(table(page), 'Tipo 005').waitFor({ state: 'detached' });
  for (const name of ['Tipo 005', 'Tipo 003', 'Tipo 002']) assert.equal(stored(name, 'id_type').length, 0, name);
  for (const name of ['Tipo 006', 'Tipo 001']) assert.equal(stored(name, 'id_type').length, 1, name);
  assert.equal(await total(page), 'Total tipos: 197');
  await page.context().close();
});
