// The data entry options page of a job: fourteen boxes under their sections with their
// defaults; a box is ticked only when its stored value reads as the number 1; a click stores
// "1" or "0" as the job parameter with its entry and leaves the job file alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, testData, useProgram } from './qmv-helpers.mjs';
import { checkSizes, choose, dialogWithTitle, expand, openJobs, tree, until } from './jobs-helpers.mjs';

const data = makeDataFolder();
const ids = {};
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    for (const [name, mode] of [['Entrada', 'linked'], ['Raro', 'odd']])
      ids[name] = testData(data, 'job', name, '', mode).split('@')[1];
  },
});

// Key, caption and whether a job with nothing stored shows it ticked.
const OPTIONS = [
  ['input_autoindex_docs', 'Marcar automáticamente los documentos como indexados si se cumplen las reglas de validación.', true],
  ['input_autoindex_docs_exclude_hotfolder_user_docs', 'Excluir documentos procedentes de lotes hotfolder de usuario', false],
  ['input_autoindex_docs_exclude_not_configured_types', 'Excluir documentos sin tipo o con tipo sin configurar', false],
  ['index_allows_validate_error_docs', 'Permitir a los operadores forzar validación de documentos con errores.', false],
  ['input_allows_deleteonindexview', 'Permitir a los operadores eliminar páginas/documentos en la vista de indexación', true],
  ['input_allows_moveonindexview', 'Permitir a los operadores mover páginas/documentos en la vista de indexación', true],
  ['input_view_viewalldocs_on_open', 'Mostrar siempre todos los documentos al abrir el lote para indexacion', false],
  ['input_view_gridonopen', 'Mostrar tabla de datos al abrir el lote', false],
  ['input_view_gobackonlinks', 'Permitir volver la pizarra desde enlaces IMAP', false],
  ['input_view_operator_simple_view', 'Ver interface simplificado', false],
  ['input_view_operator_toolbar_main', 'Ver barra de herramientas superior', true],
  ['input_view_operator_toolbar_itags', 'Ver herramientas de Zaredorudus', true],
  ['input_view_operator_toolbar_lookups', 'Ver herramientas de enlace de datos', true],
  ['input_view_operator_allows_advmode', 'Permitir cambiar a modo avanzado', true],
];

function params(job) {
  return Object.fromEntries(query(data, `SELECT property, value FROM qmv_job_params WHERE id_job = '${ids[job]}'`));
}

function entries(job) {
  return query(data, "SELECT Description FROM qmv_user_activity WHERE activity = 'JobSettingsChanged' " +
    `AND to_obj_id = '${ids[job]}' AND code = 1 AND to_obj_type = 'job' ORDER BY id`).map((row) => row[0]);
}

function configText(job) {
  return readFileSync(path.join(data.env.VARN_DATA_DIR, 'jobs', job, 'job_config.xml'), 'utf8');
}

async function openEntry(job) {
  const page = await openJobs(run);
  await tree(page).waitFor();
  await expand(page, job);
  await choose(page, job, 'Entrada de datos y corrección');
  return page;
}

function box(page, key) {
  return named(page, key).locator('input');
}

async function ticks(page) {
  const states = [];
  for (const [key] of OPTIONS) states.push(await box(page, key).isChecked());
  return states;
}

test('a job with nothing stored shows the defaults under their sections', async () => {
  const page = await openEntry('Entrada');
  const content = named(page, 'jobcfg_manindex');
  assert.deepEqual((await content.locator('h4').allTextContents()).map((t) => t.trim()),
    ['Opciones entrada de datos.', 'Opciones entrada de datos (vista operador).']);
  assert.deepEqual(await content.locator('strong').allTextContents(),
    ['Indexación documentos.', 'Opciones de interface.', 'Paneles', 'Opciones enlaces IMAP.']);
  for (const [key, caption] of OPTIONS) assert.equal((await named(page, key).textContent()).trim(), caption, key);
  assert.deepEqual(await ticks(page), OPTIONS.map(([, , on]) => on));
  assert.deepEqual(params('Entrada'), {}, 'building stores nothing');
  await checkSizes(page, 'jobs-dataentry-page', {
    tree: tree(page),
    first: named(page, OPTIONS[0][0]),
    indented: named(page, OPTIONS[1][0]),
    last: named(page, OPTIONS[13][0]),
  });
  await page.context().close();
});

test('only a stored 1 ticks a box; a click stores 1 or 0 with its entry and leaves the job file alone', async () => {
  const page = await openEntry('Raro');
  const file = configText('Raro');
  assert.equal(await box(page, 'input_allows_deleteonindexview').isChecked(), false, '"2" is not 1');
  assert.equal(await box(page, 'input_view_gridonopen').isChecked(), false, '"yes" is not 1');
  assert.equal(await box(page, 'input_view_gobackonlinks').isChecked(), true);

  await box(page, 'input_allows_deleteonindexview').click();
  assert.equal(await until(() => params('Raro').input_allows_deleteonindexview, '1'), '1');
  await box(page, 'input_allows_moveonindexview').click();
  assert.equal(await until(() => params('Raro').input_allows_moveonindexview, '0'), '0');
  assert.equal(params('Raro').input_allows_deleteonindexview, '1', 'the move box stores only its own');
  await box(page, 'input_autoindex_docs').click();
  assert.equal(await until(() => params('Raro').input_autoindex_docs, '0'), '0');
  for (const key of ['input_autoindex_docs_exclude_hotfolder_user_docs', 'input_autoindex_docs_exclude_not_configured_types']) {
    assert.equal(await box(page, key).isEnabled(), true, key);
    assert.equal(await box(page, key).isChecked(), false, key);
    assert.equal(params('Raro')[key], undefined, key);
  }
  await box(page, 'input_autoindex_docs_exclude_hotfolder_user_docs').click();
  assert.equal(await until(() => params('Raro').input_autoindex_docs_exclude_hotfolder_user_docs, '1'), '1');
  await box(page, 'input_view_operator_allows_advmode').click();
  assert.equal(await until(() => params('Raro').input_view_operator_allows_advmode, '0'), '0');
  assert.deepEqual(entries('Raro'), [
    'input_allows_deleteonindexview set to 1',
    'input_allows_moveonindexview set to 0',
    'input_autoindex_docs set to 0',
    'input_autoindex_docs_exclude_hotfolder_user_docs set to 1',
    'input_view_operator_allows_advmode set to 0',
  ]);
  assert.equal(configText('Raro'), file, 'the job object is not saved');
  // The page built again shows what is stored.
  await choose(page, 'Raro', 'Usuarios');
  await choose(page, 'Raro', 'Entrada de datos y corrección');
  assert.deepEqual(await ticks(page), [false, true, false, false, true, false, false, false, true, false, true, true,
    true, false]);
  await page.context().close();
});

test('a store the database refuses is told and writes no entry', async () => {
  query(data, "CREATE TRIGGER refuse_simple_view BEFORE INSERT ON qmv_job_params " +
    "WHEN NEW.property = 'input_view_operator_simple_view' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  try {
    const page = await openEntry('Entrada');
    const before = entries('Entrada');
    await box(page, 'input_view_operator_simple_view').click();
    const notice = dialogWithTitle(page, 'Atención');
    await notice.getByText('No se ha podido guardar el cambio.').waitFor();
    await notice.locator('button').click();
    await notice.waitFor({ state: 'detached' });
    assert.equal(params('Entrada').input_view_operator_simple_view, undefined);
    assert.deepEqual(entries('Entrada'), before);
    // Another box still stores.
    await box(page, 'input_view_gridonopen').click();
    assert.equal(await until(() => params('Entrada').input_view_gridonopen, '1'), '1');
    assert.deepEqual(entries('Entrada'), [...before, 'input_view_gridonopen set to 1']);
    await page.context().close();
  } finally {
    query(data, 'DROP TRIGGER refuse_simple_view');
  }
});
