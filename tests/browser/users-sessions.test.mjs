// The sessions part of the users screen (messages between sessions, ending a session) and
// the cloud options with the user's workspace folder, kept inside the cloud directory.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, lstatSync, mkdirSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { saveScreenshot } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, testData, useProgram } from './qmv-helpers.mjs';
import { answer, dialog, messageBox, named, openScreen, rowOf, rowTexts, selectRow } from './users-admin-helpers.mjs';

const data = makeDataFolder();
const ids = {};
const cloud = path.join(data.env.VARN_DATA_DIR, 'cloud');
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD, VARN_SESSION_TIMER_MS: '1000' },
  setUp: () => {
    for (const [name, type] of [['eva', 'operator'], ['fran', 'operator'], ['nube', 'cloud'], ['enlace', 'cloud']])
      ids[name] = testData(data, 'user', name, `${name}-pass-1`, type);
    mkdirSync(path.join(cloud, 'SEED_USER_ENVIRONMENT', 'config'), { recursive: true });
    mkdirSync(path.join(cloud, 'SEED_USER_ENVIRONMENT', 'empty'), { recursive: true });
    writeFileSync(path.join(cloud, 'SEED_USER_ENVIRONMENT', 'config', 'settings.ini'), 'seed');
  },
});

async function refreshUntil(page, check) {
  for (let i = 0; i < 50; i += 1) {
    await named(page, 'refresh_sessions').click();
    if (await check()) return;
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  throw new Error('the sessions list never showed what was expected');
}

test('a message typed for a session shows there as plain text, from its sender', async () => {
  const eva = await openScreen(run, 'eva', 'eva-pass-1', { path: '/Dashboard', ready: 'qmk_header' });
  const page = await openScreen(run, 'admin', ADMIN_PASSWORD);
  await rowOf(page, 'sessions_table', 'eva').waitFor();
  // Without a selection nothing is sent.
  await named(page, 'message_sessions').click();
  const input = dialog(page, 'input_text_dialog');
  await input.getByText('Escriba mensaje').waitFor();
  await input.locator('[data-name="input_text"]').fill('nadie');
  await input.locator('[data-name="accept"]').click();
  await input.waitFor({ state: 'detached' });

  await selectRow(page, 'sessions_table', 'eva');
  await named(page, 'message_sessions').click();
  await input.getByText('Este mensaje aparecera inmediatamente en la sesión del usuario').waitFor();
  await saveScreenshot(page, 'workgroups-message');
  await input.locator('[data-name="input_text"]').fill('Hola <b>eva</b>');
  await input.locator('[data-name="accept"]').click();
  const box = messageBox(eva, 'Mensaje de admin');
  await box.waitFor({ timeout: 20000 });
  assert.match(await box.textContent(), /Hola <b>eva<\/b>/);
  await answer(eva, 'Mensaje de admin');
  await eva.context().close();
  await page.context().close();
});

test('an ended session ends at once: its page returns to the login page and its row stays gone', async () => {
  const fran = await openScreen(run, 'fran', 'fran-pass-1', { path: '/Batches', ready: 'qmk_header' });
  let lastEvent = null;
  fran.on('request', (request) => {
    if (request.method() === 'POST' && request.url().endsWith('/_ev')) lastEvent = request;
  });
  await named(fran, 'batches_refresh').click();
  const oldEvent = lastEvent;
  const page = await openScreen(run, 'admin', ADMIN_PASSWORD);
  // The own session is listed from the start.
  assert.equal(await rowOf(page, 'sessions_table', 'admin').count(), 1);
  await rowOf(page, 'sessions_table', 'fran').waitFor();
  const row = await rowTexts(page, 'sessions_table', 'fran');
  assert.equal(row[5], ids.fran);
  assert.equal(row[3], '127.0.0.1');

  await named(page, 'kill_sessions').click();
  await answer(page, '¿Está seguro?', 'Sí');  // nothing selected: nothing ended
  assert.equal(await rowOf(page, 'sessions_table', 'fran').count(), 1);
  await selectRow(page, 'sessions_table', 'fran');
  await named(page, 'kill_sessions').click();
  await answer(page, '¿Está seguro?', 'Cancelar');
  assert.equal(await rowOf(page, 'sessions_table', 'fran').count(), 1);
  await named(page, 'kill_sessions').click();
  await answer(page, '¿Está seguro?', 'Sí');
  await rowOf(page, 'sessions_table', 'fran').waitFor({ state: 'detached' });
  // The ended page shows the login form, signed out: no session of fran registers again.
  await named(fran, 'user').waitFor({ timeout: 20000 });
  assert.equal(await named(fran, 'qmk_header').count(), 0);
  assert.deepEqual(query(data, `SELECT COUNT(*) FROM qmv_session_man WHERE userid = '${ids.fran}'`), [['0']]);
  await named(page, 'refresh_sessions').click();
  await rowOf(page, 'sessions_table', 'admin').waitFor();
  assert.equal(await rowOf(page, 'sessions_table', 'fran').count(), 0);
  // An event of the ended page, sent again, finds no session.
  assert.ok(oldEvent, 'the refresh went out as an event');
  const replay = await fran.context().request.post(oldEvent.url(), { headers: await oldEvent.allHeaders(),
    data: oldEvent.postData() });
  assert.equal(replay.status(), 410);
  await fran.context().close();
  await page.context().close();
});

test('a session silent for more than 30 seconds is marked, and its dates and age are shown', async () => {
  query(data, "INSERT INTO qmv_session_man (sessionid, userid, admstat1, admstat2, machineid, ip, ldat, lupt) VALUES " +
    `('silent-page', '${ids.nube}', '/Batches|batch=JOB1\\B0001', 'instant_msg|admin|hola', 'm1', '10.0.0.7', ` +
    "datetime('now', 'localtime', '-600 seconds'), datetime('now', 'localtime', '-120 seconds'))");
  const page = await openScreen(run, 'admin', ADMIN_PASSWORD);
  const row = await rowTexts(page, 'sessions_table', 'nube');
  assert.deepEqual(row.slice(1, 6), ['/Batches|batch=JOB1\\B0001', 'silent-page', '10.0.0.7', 'm1', ids.nube]);
  assert.match(row[6], /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$/);
  assert.ok(Number(row[8]) >= 600 && Number(row[8]) < 700, `seconds: ${row[8]}`);
  assert.equal(row[9], 'instant_msg|admin|hola');
  assert.match(await rowOf(page, 'sessions_table', 'nube').locator('[data-c="0"] img').getAttribute('src'),
    /24x24\/sign_warning\.png$/);
  await named(page, 'refresh_sessions').click();
  assert.match(await rowOf(page, 'sessions_table', 'admin').locator('[data-c="0"] img').getAttribute('src'),
    /24x24\/repeat\.png$/);
  await saveScreenshot(page, 'workgroups-sessions');
  query(data, "DELETE FROM qmv_session_man WHERE sessionid = 'silent-page'");
  await page.context().close();
});

test('the batch a session holds is asked for from its row; a date that cannot be read says so', async () => {
  query(data, "INSERT INTO qmv_session_man (sessionid, userid, admstat1, admstat2, machineid, ip, ldat, lupt) VALUES " +
    `('holder-page', '${ids.fran}', '/IndexView|batch=JOB1\\B0002', '', 'm2', '10.0.0.8', 'not a date', ` +
    "datetime('now', 'localtime'))");
  const page = await openScreen(run, 'admin', ADMIN_PASSWORD);
  assert.equal((await rowTexts(page, 'sessions_table', 'fran'))[6], 'Invalid DateTime');
  await selectRow(page, 'sessions_table', 'fran');
  await named(page, 'request_batch').click();
  await dialog(page, 'batch_wait_dialog').getByText("Solicitando lote 'JOB1\\B0002' al usuario fran").waitFor();
  assert.deepEqual(query(data, "SELECT admstat2 FROM qmv_session_man WHERE sessionid = 'holder-page'"),
    [['request_batch|admin|JOB1\\B0002']]);
  query(data, "DELETE FROM qmv_session_man WHERE sessionid = 'holder-page'");
  await page.context().close();
});

test('a cloud user\'s workspace is made from the seed and deleted, never through a link', async () => {
  const page = await openScreen(run, 'admin', ADMIN_PASSWORD);
  await selectRow(page, 'users_table', 'eva');
  await named(page, 'cloud_options').click();
  await answer(page, 'Seleccione un usuario Cloud');

  await selectRow(page, 'users_table', 'nube');
  await named(page, 'cloud_options').click();
  const manage = dialog(page, 'wdlg_user_cloudmanagment');
  await manage.getByText('Gestion de usuario cloud (nube)').waitFor();
  await saveScreenshot(page, 'workgroups-cloud');
  const folder = path.join(cloud, ids.nube);
  await manage.getByText(folder, { exact: true }).waitFor();
  for (const name of ['check_database', 'create_database', 'delete_database', 'check_fs'])
    assert.ok(await manage.locator(`[data-name="${name}"]`).isDisabled(), name);
  await manage.locator('[data-name="create_fs"]').click();
  await answer(page, 'Espacio de trabajo reiniciado');
  assert.equal(readFileSync(path.join(folder, 'config', 'settings.ini'), 'utf8'), 'seed');
  assert.ok(existsSync(path.join(folder, 'empty')));
  await manage.locator('[data-name="create_fs"]').click();
  await answer(page, 'Espacio de trabajo ya existe');
  await manage.locator('[data-name="delete_fs"]').click();
  await answer(page, '¿Está seguro?', 'Sí');
  await answer(page, 'FS del usuario eliminado');
  assert.equal(existsSync(folder), false);
  assert.ok(existsSync(path.join(cloud, 'SEED_USER_ENVIRONMENT', 'config', 'settings.ini')));
  await manage.locator('[data-name="close"]').click();
  await manage.waitFor({ state: 'detached' });

  // A user folder that is a link to a folder outside the cloud directory.
  const outside = path.join(data.folder, 'outside');
  mkdirSync(outside, { recursive: true });
  writeFileSync(path.join(outside, 'keep.txt'), 'keep');
  symlinkSync(outside, path.join(cloud, ids.enlace));
  await selectRow(page, 'users_table', 'enlace');
  await named(page, 'cloud_options').click();
  await manage.getByText('Gestion de usuario cloud (enlace)').waitFor();
  await manage.locator('[data-name="delete_fs"]').click();
  await answer(page, '¿Está seguro?', 'Sí');
  const failure = page.locator('.webui-dialog .modal-content:visible').filter({ hasText: 'Error eliminando FS' });
  await failure.waitFor();
  assert.match(await failure.textContent(), /symbolic link/);
  await saveScreenshot(page, 'workgroups-cloud-refused');
  await failure.getByRole('button', { name: 'Cerrar' }).click();
  assert.equal(readFileSync(path.join(outside, 'keep.txt'), 'utf8'), 'keep');
  assert.ok(lstatSync(path.join(cloud, ids.enlace)).isSymbolicLink());
  await page.context().close();
});
