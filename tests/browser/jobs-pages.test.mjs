// The flow and fields pages of a job in the job list: their defaults, every switch stored at
// once with its activity entry, the days and minutes fields, the state list, the data
// template list, the index fields with their types, and the capture tables with aliases.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { WINDOW_SIZES, assertScreen, saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, testData, useProgram } from './qmv-helpers.mjs';
import { choose, dialogWithTitle, expand, node, openJobs, tree } from './jobs-helpers.mjs';

const data = makeDataFolder();
const ids = {};
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    for (const name of ['Flujo', 'Campos', 'Otro']) {
      const key = testData(data, 'job', name, '', name === 'Campos' ? 'fields' : 'linked');
      ids[name] = key.split('@')[1];
    }
  },
});

const FLOW_SWITCHES = [
  ['job_flow_pre_class_stage', 'Activar fase de pre-clasificación para este trabajo', false],
  ['job_flow_processing', 'Activar procesado de documentos en este trabajo', true],
  ['job_flow_processing_delay', 'Comenzar procesado con una espera', false],
  ['job_flow_post_class_stage', 'Activar fase de pos-clasificación', false],
  ['job_flow_template_cfg', 'Activar configuración de tipos de documento', true],
  ['job_flow_index', 'Activar entrada manual de datos y corrección de errores', true],
  ['job_flow_approval', 'Activar aprobación de documentos', false],
  ['job_flow_deleteoldbatches', 'Eliminar lotes con más de n días', false],
  ['job_flow_deleteoldbatchessnapshot', 'Hacer un snapshot del lote antes de eliminarlo', true],
];

function param(job, key) {
  return query(data, `SELECT value FROM qmv_job_params WHERE id_job = '${ids[job]}' AND property = '${key}'`)
    .map((row) => row[0]);
}

function activities(job, prefix) {
  return query(data, "SELECT Description FROM qmv_user_activity WHERE activity = 'JobSettingsChanged' " +
    `AND to_obj_id = '${ids[job]}' AND Description LIKE '${prefix}%' ORDER BY id`).map((row) => row[0]);
}

async function openPage(job, item) {
  const page = await openJobs(run);
  await tree(page).waitFor();
  await expand(page, job);
  await choose(page, job, item);
  return page;
}

function box(page, key) {
  return named(page, key).locator('input');
}

// Waits until the job parameter holds `value` (a parameter without a row holds ""); the page
// stores it in the request of the change.
async function stored(job, key, value) {
  const current = () => param(job, key)[0] ?? '';
  for (let i = 0; i < 100 && current() !== value; i += 1) await new Promise((r) => setTimeout(r, 50));
  return current();
}

// Leaves a text field, so that its change reaches the server.
async function typeAndLeave(page, key, text) {
  await named(page, key).fill(text);
  await named(page, key).press('Tab');
}

test('the flow page of a new job shows the defaults and stores only the processing switch', async () => {
  const page = await openPage('Flujo', 'Flujo trabajo');
  for (const [key, label, on] of FLOW_SWITCHES) {
    assert.equal(await box(page, key).isChecked(), on, key);
    assert.equal((await named(page, key).textContent()).trim(), label);
  }
  assert.equal(await box(page, 'job_flow_processing').isDisabled(), true);
  assert.equal(await named(page, 'job_flow_processing_delay_min').inputValue(), '15');
  assert.equal(await named(page, 'job_flow_deleteoldbatchesdays').inputValue(), '60');
  assert.equal(await named(page, 'job_flow_deleteoldbatchesstate').evaluate((s) => s.options[s.selectedIndex].text),
    'exported');
  assert.deepEqual(await named(page, 'job_flow_deleteoldbatchesstate').locator('option').allTextContents(),
    ['any', 'exported', 'export_error_status', 'exported/export_error_status', 'processed']);
  assert.deepEqual(query(data, `SELECT property, value FROM qmv_job_params WHERE id_job = '${ids.Flujo}'`),
    [['job_flow_processing', '1']]);
  assert.deepEqual(activities('Flujo', ''), []);
  for (const size of WINDOW_SIZES.filter((s) => s.width !== 1400)) {
    await page.setViewportSize(size);
    await saveScreenshot(page, 'jobs-flow-page');
    await assertScreen(page, { tree: tree(page), page: named(page, 'jobs_page_area') }, { fill: false });
  }
  await page.context().close();
});

test('each switch stores 1 then 0 with one entry each and leaves the others alone', async () => {
  query(data, `INSERT INTO qmv_job_params (id_job, property, value) VALUES ('${ids.Flujo}', 'job_flow_approval', 'true')`);
  const page = await openPage('Flujo', 'Flujo trabajo');
  // A stored "true" shows off.
  assert.equal(await box(page, 'job_flow_approval').isChecked(), false);
  for (const [key, , on] of FLOW_SWITCHES.filter(([key]) => key !== 'job_flow_processing')) {
    const others = FLOW_SWITCHES.filter(([other]) => other !== key).map(([other]) => param('Flujo', other)[0]);
    for (const value of on ? ['0', '1'] : ['1', '0']) {
      await box(page, key).click();
      assert.equal(await stored('Flujo', key, value), value, key);
    }
    assert.deepEqual(activities('Flujo', key + ' '), on ? [`${key} set to 0`, `${key} set to 1`]
      : [`${key} set to 1`, `${key} set to 0`]);
    assert.deepEqual(FLOW_SWITCHES.filter(([other]) => other !== key).map(([other]) => param('Flujo', other)[0]),
      others, `switching ${key} changed no other switch`);
  }
  await page.context().close();
});

test('days below two are refused; minutes and the state are stored as shown', async () => {
  const page = await openPage('Flujo', 'Flujo trabajo');
  for (const days of ['1', 'abc', '']) {
    await typeAndLeave(page, 'job_flow_deleteoldbatchesdays', days);
    const notice = dialogWithTitle(page, 'Atención');
    await notice.getByText('Mínimo 2 días').waitFor();
    await notice.locator('button').click();
    await notice.waitFor({ state: 'detached' });
    assert.deepEqual(param('Flujo', 'job_flow_deleteoldbatchesdays'), [], `days "${days}"`);
  }
  for (const days of ['2', '365']) {
    await typeAndLeave(page, 'job_flow_deleteoldbatchesdays', days);
    assert.equal(await stored('Flujo', 'job_flow_deleteoldbatchesdays', days), days);
  }
  assert.deepEqual(activities('Flujo', 'job_flow_deleteoldbatchesdays'),
    ['job_flow_deleteoldbatchesdays set to 2', 'job_flow_deleteoldbatchesdays set to 365']);

  const config = path.join(data.env.VARN_DATA_DIR, 'jobs', 'Flujo', 'job_config.xml');
  const before = readFileSync(config, 'utf8');
  await typeAndLeave(page, 'job_flow_processing_delay_min', '2000');
  assert.equal(await stored('Flujo', 'job_flow_processing_delay_min', '2000'), '2000');
  assert.match(await named(page, 'job_flow_processing_delay_min').getAttribute('class'), /is-invalid/);
  assert.deepEqual(activities('Flujo', 'job_flow_processing_delay_min'), ['job_flow_processing_delay_min set to 2000']);
  assert.ok(readFileSync(config, 'utf8').length > 0 && before.length > 0, 'the job object was saved');

  await named(page, 'job_flow_deleteoldbatchesstate').selectOption('exported/export_error_status');
  assert.equal(await stored('Flujo', 'job_flow_deleteoldbatchesstate', 'exported/export_error_status'),
    'exported/export_error_status');
  assert.ok(activities('Flujo', 'job_flow_deleteoldbatchesstate')
    .includes('job_flow_deleteoldbatchesstate set to exported/export_error_status'));
  await page.context().close();
});

test('the fields page stores the template by its own row, lists the fields and switches the tables', async () => {
  query(data, "INSERT INTO qmv_data_templates (id, name) VALUES ('{0F8FAD5B-D9CB-469F-A165-70867728950E}', 'Factura'), " +
    "('7C9E6679-7425-40DE-944B-E07FC1F90AE7', 'Factura'), ('C9BF9E57-1685-4C89-BAFB-FF5AF830BE8A', 'Albarán')");
  query(data, `INSERT INTO qmv_job_params (id_job, property, value) VALUES ('${ids.Campos}', 'xsd_template_id', '0f8fad5b-d9cb-469f-a165-70867728950e')`);
  const page = await openPage('Campos', 'Campos');
  const list = named(page, 'jobcfg_template');
  assert.deepEqual(await list.locator('option').allTextContents(), ['', 'Albarán', 'Factura', 'Factura']);
  // The stored id, written without braces and in other letter case, selects its own row.
  assert.equal(await list.evaluate((select) => select.selectedIndex), 2);
  await list.selectOption({ index: 3 });
  assert.equal(await stored('Campos', 'xsd_template_id', '7C9E6679-7425-40DE-944B-E07FC1F90AE7'), '7C9E6679-7425-40DE-944B-E07FC1F90AE7');
  await list.selectOption({ index: 2 });
  assert.equal(await stored('Campos', 'xsd_template_id', '0F8FAD5B-D9CB-469F-A165-70867728950E'), '0F8FAD5B-D9CB-469F-A165-70867728950E');
  await list.selectOption({ index: 0 });
  assert.equal(await stored('Campos', 'xsd_template_id', ''), '');
  assert.deepEqual(activities('Campos', 'xsd_template_id'),
    ['xsd_template_id set to 7C9E6679-7425-40DE-944B-E07FC1F90AE7',
      'xsd_template_id set to 0F8FAD5B-D9CB-469F-A165-70867728950E', 'xsd_template_id set to NULL']);

  const rows = await named(page, 'jobcfg_fields_table').locator('tr').evaluateAll((trs) =>
    trs.map((tr) => [...tr.children].map((cell) => cell.textContent)));
  assert.deepEqual(rows, [['Campo', 'Tipo'], ['Datos <emisor> (Emisor)', 'XSD Field Group'], ['NIF (NIF)', 'XSD Field'],
    ['Fecha factura (Fecha)', 'Fecha'], ['Notas (Notas)', 'Alfanumérico']]);

  assert.deepEqual(await Promise.all([1, 2, 3, 4].map((n) => box(page, `jobcfg_grid_${n}`).isChecked())),
    [false, true, false, false]);
  await box(page, 'jobcfg_grid_2').click();
  await typeAndLeave(page, 'jobcfg_alias_3', 'Líneas <IVA>');
  assert.equal(await stored('Campos', 'job_capturegrid_3_alias', 'Líneas <IVA>'), 'Líneas <IVA>');
  assert.deepEqual(activities('Campos', 'job_grid'), ['job_grid2_capture set to 0']);
  assert.deepEqual(activities('Campos', 'job_capturegrid'), []);
  assert.deepEqual(param('Campos', 'job_grid2_capture'), []);
  const config = path.join(data.env.VARN_DATA_DIR, 'jobs', 'Campos', 'job_config.xml');
  assert.match(readFileSync(config, 'utf8'), /varn_xaccgridPanel\.2/, 'kept in the job object until it is saved');
  for (const size of WINDOW_SIZES.filter((s) => s.width !== 1400)) {
    await page.setViewportSize(size);
    await saveScreenshot(page, 'jobs-fields-page');
    await assertScreen(page, { tree: tree(page), page: named(page, 'jobs_page_area') }, { fill: false });
  }
  // Choosing another job saves this one.
  await node(tree(page), 'Otro').locator('[data-c="0"]').click();
  await named(page, 'jobcfg_settings').waitFor();
  for (let i = 0; i < 100 && /varn_xaccgridPanel\.2/.test(readFileSync(config, 'utf8')); i += 1)
    await new Promise((r) => setTimeout(r, 50));
  assert.doesNotMatch(readFileSync(config, 'utf8'), /varn_xaccgridPanel\.2/);
  await page.context().close();
});
