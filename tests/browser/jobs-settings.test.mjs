// The general settings page of the job list: empty and inert before a job is chosen; a job's
// name and id read only, its description saved in the job, the administrator's mail kept as
// the job's override with a "SystemVariableOverrided" entry naming the mail shown when the
// page was opened; a save that fails says so and logs nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, renameSync, rmSync } from 'node:fs';
import path from 'node:path';
import { saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, testData, useProgram } from './qmv-helpers.mjs';
import { checkSizes, choose, dialogWithTitle, expand, openJobs, tree, until } from './jobs-helpers.mjs';

const data = makeDataFolder();
const ids = {};
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    for (const [name, mode] of [['General', 'linked'], ['Correo', 'odd'], ['Roto', 'linked']])
      ids[name] = testData(data, 'job', name, `${name} <descripción>`, mode).split('@')[1];
  },
});

const FIELDS = ['job_name', 'job_id', 'job_description', 'job_admin_email'];

function config(job) {
  return path.join(data.env.VARN_DATA_DIR, 'jobs', job, 'job_config.xml');
}

function entries(sql) {
  return query(data, `SELECT activity, Description, code, to_obj_id, to_obj_type, seconds FROM qmv_user_activity ${sql} ORDER BY id`);
}

function overrides(job) {
  return [...readFileSync(config(job), 'utf8').matchAll(/<p n="job_admin_email">([^<]*)<\/p>|<p n="job_admin_email" \/>/g)]
    .map((m) => m[1] ?? '');
}

async function openSettings(job) {
  const page = await openJobs(run);
  await tree(page).waitFor();
  await expand(page, job);
  await choose(page, job, 'Configuración');
  await named(page, 'job_name').and(page.locator(`[value="${job}"]`)).waitFor();
  return page;
}

async function typeAndLeave(page, name, text) {
  await named(page, name).fill(text);
  await named(page, name).press('Tab');
}

test('before a job is chosen the page shows four empty fields and typing stores nothing', async () => {
  const page = await openJobs(run);
  await named(page, 'jobcfg_settings').waitFor();
  const before = { activity: entries('').length, general: readFileSync(config('General'), 'utf8') };
  for (const name of FIELDS) assert.equal(await named(page, name).inputValue(), '', name);
  assert.deepEqual(await named(page, 'jobcfg_settings').locator('label').allTextContents(),
    ['Name', 'Id', 'Descripción', 'Correo del administrador del trabajo']);
  await typeAndLeave(page, 'job_description', 'Nada');
  await typeAndLeave(page, 'job_admin_email', 'nadie@example.org');
  // The session handles requests in order: once the tree answers, both changes were handled.
  await tree(page).waitFor();
  await expand(page, 'General');
  assert.equal(entries('').length, before.activity);
  assert.equal(readFileSync(config('General'), 'utf8'), before.general);
  await checkSizes(page, 'jobs-settings-empty', { tree: tree(page), page: named(page, 'jobs_page_area') });
  await page.context().close();
});

test('a job shows its name and id read only; the description is saved in the job without an entry', async () => {
  const page = await openSettings('General');
  assert.equal(await named(page, 'job_id').inputValue(), ids.General);
  assert.equal(await named(page, 'job_description').inputValue(), 'General <descripción>');
  assert.equal(await named(page, 'job_admin_email').inputValue(), '');
  for (const name of ['job_name', 'job_id']) assert.equal(await named(page, name).isEditable(), false, name);
  const before = entries(`WHERE to_obj_id = '${ids.General}'`);
  await typeAndLeave(page, 'job_description', 'Facturas de proveedores & otros');
  const description = () => query(data, `SELECT job_description FROM qmv_jobs WHERE id_job = '${ids.General}'`)[0][0];
  assert.equal(await until(description, 'Facturas de proveedores & otros'), 'Facturas de proveedores & otros');
  assert.match(readFileSync(config('General'), 'utf8'), /<description>Facturas de proveedores &amp; otros<\/description>/);
  assert.deepEqual(entries(`WHERE to_obj_id = '${ids.General}'`), before);
  // The page built again shows what the job holds.
  await choose(page, 'General', 'Usuarios');
  await choose(page, 'General', 'Configuración');
  await named(page, 'job_description').and(page.locator('[value="Facturas de proveedores & otros"]')).waitFor();
  await checkSizes(page, 'jobs-settings', {
    tree: tree(page),
    name: named(page, 'job_name'),
    id: named(page, 'job_id'),
    description: named(page, 'job_description'),
    mail: named(page, 'job_admin_email'),
  });
  await page.context().close();
});

test('two mail edits keep the override and both entries name the mail shown at opening; clearing keeps it empty', async () => {
  const page = await openSettings('Correo');
  assert.equal(await named(page, 'job_admin_email').inputValue(), 'jefe@example.org');
  const mine = `WHERE activity = 'SystemVariableOverrided' AND to_obj_id = '${ids.Correo}'`;
  const admin = query(data, "SELECT id FROM qmv_users WHERE name = 'admin'")[0][0];
  await typeAndLeave(page, 'job_admin_email', 'ana@example.org');
  assert.equal(await until(() => entries(mine).length, 1), 1);
  assert.deepEqual(overrides('Correo'), ['ana@example.org']);
  await typeAndLeave(page, 'job_admin_email', '');
  assert.equal(await until(() => entries(mine).length, 2), 2);
  assert.deepEqual(overrides('Correo'), [''], 'an empty override stays');
  assert.deepEqual(entries(mine), [
    ['SystemVariableOverrided', 'item job_admin_email set to (ana@example.org), previous value (jefe@example.org)', '1',
      ids.Correo, 'job', '0.0'],
    ['SystemVariableOverrided', 'item job_admin_email set to (), previous value (jefe@example.org)', '1', ids.Correo,
      'job', '0.0'],
  ]);
  assert.deepEqual(query(data, `SELECT DISTINCT id_usr FROM qmv_user_activity ${mine}`), [[admin]]);
  // A new page view names the mail it showed.
  await choose(page, 'Correo', 'Usuarios');
  await choose(page, 'Correo', 'Configuración');
  assert.equal(await named(page, 'job_admin_email').inputValue(), '');
  await typeAndLeave(page, 'job_admin_email', 'otro@example.org');
  assert.equal(await until(() => entries(mine).length, 3), 3);
  assert.equal(entries(mine)[2][1], 'item job_admin_email set to (otro@example.org), previous value ()');
  await page.context().close();
});

test('a job save that fails is told and writes no entry', async () => {
  const page = await openSettings('Roto');
  const file = config('Roto');
  const kept = `${file}.kept`;
  // A folder in the place of the file: the job can no longer be written.
  renameSync(file, kept);
  mkdirSync(path.join(file, 'blocked'), { recursive: true });
  try {
    const before = entries(`WHERE to_obj_id = '${ids.Roto}'`);
    await typeAndLeave(page, 'job_admin_email', 'roto@example.org');
    const notice = dialogWithTitle(page, 'Atención');
    await notice.getByText('No se ha podido guardar el cambio.').waitFor();
    await saveScreenshot(page, 'jobs-settings-not-stored');
    await notice.locator('button').click();
    await notice.waitFor({ state: 'detached' });
    assert.deepEqual(entries(`WHERE to_obj_id = '${ids.Roto}'`), before);
  } finally {
    rmSync(file, { recursive: true, force: true });
    renameSync(kept, file);
  }
  await page.context().close();
});
