// The master keys page of a job whose keys link 1, 2, 3 and 10 types: the key filters and the
// search at every key release; deleting three ticked keys when the core refuses the second;
// a key's types (rename with an unchanged and a new name, unlink with its "MKV" stamp); its
// Zaredor-Udu events without and with entities, one switched off with its stamp.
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
    jobId = doctypesData(data, 'keys', 'Claves').split('@')[1];
  },
});

const keyTable = (page) => named(page, 'masterkeys_keys');
const typeTable = (page) => named(page, 'masterkeys_types');
const itagTable = (page) => named(page, 'masterkeys_itags');

function links(key) {
  return query(data, `SELECT IDTYPE FROM varnsys_masterkey_types WHERE SVKEY = '${key}'`).length;
}

function stamp(key) {
  return query(data, `SELECT value FROM varnsys_masterkey_params WHERE id_job = '${jobId}' AND mkey = '${key}' ` +
    "AND name = 'MKV'").map((row) => row[0]);
}

async function openKeys() {
  const page = await openJobs(run);
  await expand(page, 'Claves');
  await choose(page, 'Claves', 'Claves maestras');
  await rowWith(keyTable(page), 'K1').waitFor();
  return page;
}

async function listed(page) {
  const keys = await columnTexts(keyTable(page), 1);
  const counts = await columnTexts(keyTable(page), 2);
  return keys.map((key, i) => `${key}:${counts[i]}`);
}

async function listIs(page, expected) {
  for (let i = 0; i < 100; i += 1) {
    if (JSON.stringify(await listed(page)) === JSON.stringify(expected)) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.deepEqual(await listed(page), expected);
}

async function showKey(page, key) {
  await rowWith(keyTable(page), key).locator('a').click();
  await named(page, 'masterkeys_types_heading').getByText(`Tipos de documentos/Clave maestra: ${key}`).waitFor();
}

test('the keys by their number of types, and the search at every key release', async () => {
  const page = await openKeys();
  await listIs(page, ['Borrar1:1', 'Borrar2:1', 'Borrar3:1', 'K1:1', 'K10:10', 'K2:2', 'K3:3', 'Mayus-ABC:1']);
  const filter = named(page, 'masterkeys_filter');
  for (const [entry, keys] of [
    ['Claves con 1 tipo', ['Borrar1:1', 'Borrar2:1', 'Borrar3:1', 'K1:1', 'Mayus-ABC:1']],
    ['Claves con 2 tipos', ['K2:2']],
    ['Claves con 3 tipos o más', ['K10:10', 'K3:3']],
    ['Claves con 10 tipos o más', ['K10:10']],
  ]) {
    await filter.selectOption({ label: entry });
    await listIs(page, keys);
  }
  await filter.selectOption({ label: 'Ver todas las claves' });
  const search = named(page, 'masterkeys_search');
  await search.click();
  await search.pressSequentially('mAYu');
  await listIs(page, ['Mayus-ABC:1']);
  await search.fill('K1');
  await search.press('End');
  await listIs(page, ['K1:1', 'K10:10']);
  await checkSizes(page, 'jobs-masterkeys', {
    toolbar: named(page, 'masterkeys_toolbar'),
    keys: named(page, 'masterkeys_left'),
    right: named(page, 'masterkeys_right'),
  });
  await page.context().close();
});

test('deleting three ticked keys stops at the one the core refuses', async () => {
  query(data, "CREATE TRIGGER refuse_borrar2 BEFORE DELETE ON varnsys_masterkey_types WHEN OLD.SVKEY = 'Borrar2' " +
    "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const page = await openKeys();
  await named(page, 'masterkeys_delete').click();
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(await dialogWithTitle(page, 'Borrar elementos').count(), 0, 'nothing ticked: no question');
  for (const key of ['Borrar1', 'Borrar2', 'Borrar3']) await rowWith(keyTable(page), key).locator('input').check();
  await named(page, 'masterkeys_delete').click();
  await answer(page, 'Borrar elementos', "¿Desea eliminar '3' elementos?", 'Yes');
  await answer(page, 'Error', 'Ha ocurrido un error eliminando la clave maestra: Borrar2', 'Ok');
  await listIs(page, ['Borrar2:1', 'Borrar3:1', 'K1:1', 'K10:10', 'K2:2', 'K3:3', 'Mayus-ABC:1']);
  assert.deepEqual([links('Borrar1'), links('Borrar2'), links('Borrar3')], [0, 1, 1]);
  query(data, 'DROP TRIGGER refuse_borrar2');
  await page.context().close();
});

test('a key\'s types: renamed (an unchanged name keeps the dialog), unlinked with the stamp', async () => {
  const page = await openKeys();
  await showKey(page, 'K2');
  assert.deepEqual((await columnTexts(typeTable(page), 1)).sort(), ['Tipo K2-2', 'Tipo K2-3']);
  const row = rowWith(typeTable(page), 'Tipo K2-2');
  await row.locator('[data-name="masterkeys_rename"]').click();
  const dialog = dialogWithTitle(page, 'Renombrar tipo de documento');
  await dialog.waitFor();
  await dialog.locator('button', { hasText: 'Aceptar' }).click();
  await new Promise((resolve) => setTimeout(resolve, 400));
  assert.ok(await dialog.isVisible(), 'the unchanged name keeps the dialog open');
  await named(page, 'masterkeys_rename_name').fill('Tipo "renombrado"');
  await dialog.locator('button', { hasText: 'Aceptar' }).click();
  await dialog.waitFor({ state: 'detached' });
  await rowWith(typeTable(page), 'Tipo "renombrado"').waitFor();
  assert.equal(query(data, `SELECT name FROM qmv_jobtypes WHERE name = 'Tipo "renombrado"'`).length, 1);

  assert.deepEqual(stamp('K2'), []);
  await rowWith(typeTable(page), 'Tipo K2-3').locator('[data-name="masterkeys_unlink"]').click();
  await answer(page, 'Borrar elementos', "¿Desea eliminar '1' elementos?", 'Yes');
  await rowWith(typeTable(page), 'Tipo K2-3').waitFor({ state: 'detached' });
  assert.equal(links('K2'), 1);
  assert.equal(stamp('K2').length, 1, 'the key is stamped');
  assert.match(await rowWith(keyTable(page), 'K2').textContent(), /K22/, 'the key list keeps its old count');
  await page.context().close();
});

test('a key\'s Zaredor-Udus without and with entities; one switched off and the key stamped', async () => {
  const page = await openKeys();
  await showKey(page, 'K3');
  await named(page, 'masterkeys_itags_heading').getByText('I-Tags/Clave maestra: K3').waitFor();
  const visibleHeaders = () => itagTable(page).locator('tr').first().locator('th:visible, td:visible').allTextContents();
  assert.deepEqual((await visibleHeaders()).map((t) => t.trim()), ['Fecha', 'Tabla', 'I-Tag', 'Resultado', 'Acciones']);
  assert.deepEqual(await columnTexts(itagTable(page), 1), ['Facturas', 'varnpat_otra']);
  await itagTable(page).locator('[data-name="masterkeys_itag_off"]').first().click();
  await answer(page, 'Desactivar elementos', '¿Desea desactivar la I-Tag?', 'Yes');
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.deepEqual(query(data, "SELECT ACTIVE FROM varnsys_patterns WHERE SEARCH_PATTERN = 'Total'").map((r) => r[0]),
    ['0']);
  assert.equal(stamp('K3').length, 1);

  doctypesData(data, 'entity', 'ENT1', 'Norte');
  await showKey(page, 'K1');
  await showKey(page, 'K3');
  await itagTable(page).locator('tr').nth(1).getByText('ENT1').waitFor();
  assert.deepEqual((await visibleHeaders()).map((t) => t.trim()),
    ['Fecha', 'Tabla', 'Entidad', 'I-Tag', 'Resultado', 'Acciones']);
  await checkSizes(page, 'jobs-masterkeys-key', {
    keys: named(page, 'masterkeys_left'),
    types: typeTable(page),
    itags: itagTable(page),
  });
  await page.context().close();
});
