// The cloud welcome page: forced until finished, the finish check, the regional and OCR
// settings stored per user, and the job dialog listing only the jobs the user may use.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startBrowser } from './helpers.mjs';
import { makeDataFolder, query, signIn, startProgram, testData } from './qmv-helpers.mjs';
import { answerMessageBox, byName } from './account-helpers.mjs';

const data = makeDataFolder();
let server;
let browser;
let userId;

const JOBS = [
  ['A0000000-0000-0000-0000-000000000001', 'Facturas', 'Facturas de <b>proveedores</b>', 'cloudowner'],
  ['A0000000-0000-0000-0000-000000000002', 'Albaranes', 'Albaranes de entrada', 'operator'],
  ['A0000000-0000-0000-0000-000000000003', 'Secreto', 'Trabajo de otro cliente', null],
];

test.before(async () => {
  server = await startProgram(data);
  browser = await startBrowser();
  userId = testData(data, 'user', 'nube', 'Secret-nube1', 'cloud');
  for (const [id, name, description, role] of JOBS) {
    query(data, `INSERT INTO qmv_jobs (id_job, job_name, job_description, job_basedir) VALUES ('${id}', '${name}', '${description}', '${name}')`);
    if (role) query(data, `INSERT INTO qmv_job_user_roles (job_id, usr_id, role) VALUES ('${id}', '${userId}', '${role}')`);
  }
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  data.remove();
});

function param(name) {
  return query(data, `SELECT value FROM qmv_user_params WHERE usr_id = '${userId}' AND property = '${name}'`).map((row) => row[0]);
}

async function waitForParam(name, value) {
  for (let tries = 0; tries < 50; tries++) {
    if (param(name)[0] === value) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.deepEqual(param(name), [value], name);
}

async function closeDialog(page, name) {
  await byName(page, name).locator('[data-name="qmk_dialog_close"]').click();
  await byName(page, name).waitFor({ state: 'detached' });
}

test('a cloud user completes the welcome page with its settings', async () => {
  const context = await browser.newContext({ locale: 'es-ES' });
  const page = await context.newPage();
  await page.goto(server.url + '?_=/Batches');
  await signIn(page, 'nube', 'Secret-nube1');
  await byName(page, 'qmk_cloud_welcome').waitFor();
  assert.match(await byName(page, 'qmk_cloud_greeting').textContent(), /Hola nube/);

  await byName(page, 'qmk_cloud_finish').click();
  await answerMessageBox(page, 'Seleccione formato de fecha por defecto', 'Aceptar');

  await byName(page, 'Configuración regional').click();
  const regional = byName(page, 'qmk_regional_settings');
  await regional.waitFor();
  assert.equal(await byName(page, 'NumberFormat').inputValue(), '1', 'a Spanish browser writes a comma');
  await byName(page, 'DateFormat').selectOption('1');
  await byName(page, 'save-button').click();
  await waitForParam('user_date_format', 'MM/dd/yyyy');
  await waitForParam('user_number_format', ',');
  await closeDialog(page, 'qmk_regional_settings');

  await byName(page, 'Configuración de OCR').click();
  await byName(page, 'qmk_ocr_settings').waitFor();
  const english = byName(page, 'ocr_English').locator('input');
  await english.click();
  await waitForParam('user_ocr_lang_English', '1');
  await english.click();
  await waitForParam('user_ocr_lang_English', '0');
  await closeDialog(page, 'qmk_ocr_settings');

  await byName(page, 'Mis aplicaciones').click();
  await byName(page, 'qmk_cloud_apps').locator('.modal-content').waitFor();
  const available = await byName(page, 'qmk_available_jobs').textContent();
  assert.match(available, /Albaranes/);
  assert.match(available, /Facturas de <b>proveedores<\/b>/, 'descriptions are shown as text');
  assert.doesNotMatch(available, /Secreto/);
  const installed = await byName(page, 'qmk_installed_jobs').textContent();
  assert.match(installed, /Facturas/);
  assert.doesNotMatch(installed, /Albaranes/);
  await closeDialog(page, 'qmk_cloud_apps');

  await byName(page, 'qmk_cloud_finish').click();
  await byName(page, 'qmk_cloud_welcome').waitFor({ state: 'detached' });
  assert.deepEqual(param('cloud_welcome_complete'), ['1']);
  await context.close();
});
