// The users and sessions screen ("/WorkGroups") as an administrator uses it: the two tables,
// creating, editing, permissions, variables and deleting accounts, and the rights check that
// stops an administrator who was demoted meanwhile.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WINDOW_SIZES, assertScreen, assertVisible, dragBy, saveScreenshot } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, signIn, testData, useProgram } from './qmv-helpers.mjs';
import { startSmtpSink, waitForMails, writeStation } from './account-helpers.mjs';
import { answer, dialog, firstColumn, messageBox, named, openScreen, rowOf, rowTexts, selectRow } from './users-admin-helpers.mjs';

const data = makeDataFolder();
const ids = {};
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD, VARN_SESSION_TIMER_MS: '1000' },
  prepare: (context) => {
    context.sink = startSmtpSink(data.folder);
    writeStation(data, context.sink.port);
  },
  setUp: () => {
    for (const [name, type] of [['ana', 'operator'], ['bea', 'cloud'], ['carla', 'admin'], ['dora', 'editor'],
      ['sys1', 'operator'], ['victim', 'operator'], ['zed', 'indexer']])
      ids[name] = testData(data, 'user', name, `${name}-pass-1`, type);
    query(data, "UPDATE qmv_users SET type = 'system' WHERE name = 'sys1'");
    query(data, "INSERT INTO varnsys_entities (id, name, description) VALUES ('A1', 'Norte', ''), ('B2', 'Sur', '')");
    query(data, `INSERT INTO qmv_entities_users (user_id, entity_id) VALUES ('${ids.ana}', 'A1'), ('${ids.ana}', 'B2'),` +
      ` ('${ids.dora}', 'A1')`);
    query(data, `INSERT INTO qmv_user_params (usr_id, property, value) VALUES ('${ids.dora}', 'view_all_entities', '1')`);
  },
  tearDown: (context) => {
    if (context.sink) context.sink.stop();
  },
});

function param(user, property) {
  const rows = query(data, `SELECT value FROM qmv_user_params WHERE usr_id = '${ids[user]}' AND property = '${property}'`);
  return rows.length ? rows[0][0] ?? '' : null;
}

function account(name) {
  const [row] = query(data, `SELECT type, email, fullname FROM qmv_users WHERE name = '${name}'`);
  return row ? { type: row[0], email: row[1], fullname: row[2] } : null;
}

function screenRegions(page) {
  return {
    header: named(page, 'qmk_header'),
    'users toolbar': named(page, 'users_toolbar'),
    'users table': named(page, 'users_table'),
    'sessions toolbar': named(page, 'sessions_toolbar'),
    'sessions table': named(page, 'sessions_table'),
  };
}

test('the screen shows both toolbars and tables whole, the users with types, entities and widths', async () => {
  const page = await openScreen(run, 'admin', ADMIN_PASSWORD);
  const names = await firstColumn(page, 'users_table');
  assert.deepEqual(names, ['admin', 'ana', 'bea', 'carla', 'dora', 'sys1', 'victim', 'zed']);  // no "system"
  const headers = (await named(page, 'users_table').locator('.webui-tv-hcell').allTextContents()).map((t) => t.trim());
  assert.deepEqual(headers, ['Usuario', 'Tipo', 'email', 'Nombre completo', 'Activo', 'Entidad']);
  assert.deepEqual(await rowTexts(page, 'users_table', 'ana'),
    ['ana', 'operator', 'ana@example.test', 'ana', '1', 'A1(Norte); B2(Sur)']);
  assert.equal((await rowTexts(page, 'users_table', 'dora'))[5], 'Todas');
  assert.equal((await rowTexts(page, 'users_table', 'victim'))[5], '');
  const icon = async (name) => rowOf(page, 'users_table', name).locator('[data-c="0"] img').getAttribute('src');
  assert.match(await icon('admin'), /24x24\/gearwheels\.png$/);
  assert.match(await icon('bea'), /24x24\/cloud\.png$/);
  assert.equal(await rowOf(page, 'users_table', 'sys1').locator('[data-c="0"] img').count(), 0);

  // The administrator's own live session, marked as such (the session enters the table once
  // its screen stands, so it shows from the first refresh on).
  await named(page, 'refresh_sessions').click();
  const sessionHeaders = (await named(page, 'sessions_table').locator('.webui-tv-hcell').allTextContents())
    .map((t) => t.trim());
  assert.deepEqual(sessionHeaders,
    ['Usuario', 'Estado', 'Sesión', 'Ip', 'Máquina', 'Id usuario', 'Iniciada', 'Actualizada', 'Segundos', 'Petición']);
  const own = await rowTexts(page, 'sessions_table', 'admin');
  assert.equal(own[1], '/WorkGroups');
  assert.match(own[6], /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$/);
  assert.match(own[8], /^\d+$/);
  assert.match(await rowOf(page, 'sessions_table', 'admin').locator('[data-c="0"] img').getAttribute('src'),
    /24x24\/repeat\.png$/);

  for (const size of [WINDOW_SIZES[0], WINDOW_SIZES[2]]) {
    await page.setViewportSize(size);
    await saveScreenshot(page, 'workgroups');
    await assertScreen(page, screenRegions(page), { minCoverage: 0.85 });
    for (const button of ['new_user', 'edit_user', 'edit_entities', 'delete_user', 'cloud_options', 'users_filter',
      'refresh_sessions', 'kill_sessions', 'message_sessions', 'request_batch'])
      await assertVisible(named(page, button), `${button} at ${size.width}x${size.height}`);
  }

  // The boundary between the two parts can be dragged.
  await page.setViewportSize(WINDOW_SIZES[0]);
  const before = await named(page, 'users_table').boundingBox();
  await dragBy(page, page.locator('.webui-splitter'), 0, 80);
  const after = await named(page, 'users_table').boundingBox();
  assert.ok(after.height > before.height + 60, `the users part grew: ${before.height} -> ${after.height}`);
  await assertScreen(page, screenRegions(page), { minCoverage: 0.85 });
  await saveScreenshot(page, 'workgroups-dragged');

  // Widths come from the signed-in user's parameters; a resize is stored "%.04f".
  const column = named(page, 'users_table').locator('.webui-tv-hcell[data-c="1"]');
  assert.equal(Math.round((await column.boundingBox()).width), 100);
  const edge = await named(page, 'users_table').locator('[data-rs="1"]').boundingBox();
  await page.mouse.move(edge.x + edge.width / 2, edge.y + edge.height / 2);
  await page.mouse.down();
  await page.mouse.move(edge.x + edge.width / 2 + 40, edge.y + edge.height / 2, { steps: 4 });
  await page.mouse.up();
  for (let i = 0; i < 50 && adminParam('varn_users_table_1') === null; i += 1)
    await new Promise((resolve) => setTimeout(resolve, 100));
  assert.match(adminParam('varn_users_table_1'), /^1[34]\d\.0000$/);
  await page.context().close();
});

function adminParam(property) {
  const rows = query(data, "SELECT value FROM qmv_user_params p JOIN qmv_users u ON u.id = p.usr_id " +
    `WHERE u.name = 'admin' AND p.property = '${property}'`);
  return rows.length ? rows[0][0] : null;
}

test('a stored width opens as whole pixels', async () => {
  query(data, `INSERT INTO qmv_user_params (usr_id, property, value) SELECT id, 'varn_users_table_2', '187.5000' ` +
    "FROM qmv_users WHERE name = 'admin'");
  const page = await openScreen(run, 'admin', ADMIN_PASSWORD);
  const column = named(page, 'users_table').locator('.webui-tv-hcell[data-c="2"]');
  assert.equal(Math.round((await column.boundingBox()).width), 187);
  assert.equal(adminParam('varn_users_table_2'), '187.5000');
  await page.context().close();
});

function field(page, dialogName, name) {
  return dialog(page, dialogName).locator(`[data-name="${name}"]`);
}

async function hint(page, dialogName, name, text) {
  const element = field(page, dialogName, name);
  try {
    await element.filter({ hasText: text }).waitFor({ timeout: 10000 });
  } catch (error) {
    const values = await dialog(page, dialogName).locator("input").evaluateAll((inputs) => inputs.map((i) => i.value));
    throw new Error(`the hint ${name} shows "${await element.textContent()}", not "${text}" (${values})`);
  }
  return element;
}

test('creating a user checks each field, refuses a taken name and mails the new account', async () => {
  const page = await openScreen(run, 'admin', ADMIN_PASSWORD);
  await named(page, 'new_user').click();
  const create = 'wdlg_createuser';
  await dialog(page, create).waitFor();
  await saveScreenshot(page, 'workgroups-create-user');
  const button = field(page, create, 'create');
  assert.ok(await button.isDisabled());

  await field(page, create, 'name').pressSequentially('ANA');
  await hint(page, create, 'name_hint', 'Usuario ya existe');
  await field(page, create, 'email').pressSequentially('nuria@x');
  await hint(page, create, 'email_hint', 'email no válido');
  await field(page, create, 'password').pressSequentially('Nuria-pass-1');
  await field(page, create, 'repeat').pressSequentially('Nuria-pass-');
  await hint(page, create, 'password_hint', 'Clave no coincide');
  await field(page, create, 'repeat').pressSequentially('1');
  await hint(page, create, 'password_hint', 'Clave Ok');
  assert.ok(await button.isDisabled(), 'a taken name and a bad e-mail keep "Crear" disabled');
  await field(page, create, 'name').press('Enter');
  assert.equal(account('nuria'), null);

  await field(page, create, 'name').fill('');
  await field(page, create, 'name').pressSequentially('nuria');
  await hint(page, create, 'name_hint', 'Usuario OK');
  await field(page, create, 'email').fill('nuria@example.test');
  await hint(page, create, 'email_hint', 'email Ok');
  await field(page, create, 'fullname').pressSequentially('Nuria <b>N</b>');
  await field(page, create, 'own_batches').locator('input').check();
  assert.ok(await button.isEnabled());
  await button.click();
  await answer(page, 'Usuario creado');
  await dialog(page, create).waitFor({ state: 'detached' });
  await rowOf(page, 'users_table', 'nuria').waitFor();
  assert.deepEqual(account('nuria'), { type: 'editor', email: 'nuria@example.test', fullname: 'Nuria <b>N</b>' });
  const id = query(data, "SELECT id FROM qmv_users WHERE name = 'nuria'")[0][0];
  const restrictions = query(data, `SELECT property, value FROM qmv_user_params WHERE usr_id = '${id}' ORDER BY property`);
  assert.deepEqual(restrictions, [['view_only_own_batches', '1'], ['view_only_own_entities', '0']]);
  assert.equal(query(data, "SELECT count(*) FROM qmv_user_activity WHERE activity = 'UserCreated' AND Description = 'nuria'")[0][0], '1');

  const [mail] = await waitForMails(run.sink, 1);
  assert.equal(mail.to, 'nuria@example.test');
  assert.equal(mail.subject, 'Bienvenido a Varnex');
  assert.match(mail.text, /^Hola Nuria <b>N<\/b>:/);
  assert.match(mail.text, /"admin"/);
  assert.match(mail.text, /\tUsuario: nuria\r?\n/);
  assert.match(mail.text, /\tTipo de usuario: editor\r?\n/);
  assert.doesNotMatch(mail.text, /Nuria-pass-1/);

  // The new account signs in.
  const nuria = await openScreen(run, 'nuria', 'Nuria-pass-1', { path: '/Dashboard', ready: 'qmk_header' });
  await nuria.context().close();

  // A name taken while the dialog is open is refused by the core, and the dialog stays.
  await named(page, 'new_user').click();
  await field(page, create, 'name').fill('olga');
  await field(page, create, 'email').fill('olga@example.test');
  await field(page, create, 'password').fill('Olga-pass-1');
  await field(page, create, 'repeat').fill('Olga-pass-1');
  await hint(page, create, 'password_hint', 'Clave Ok');
  testData(data, 'user', 'OLGA', 'Other-pass-1', 'operator');
  await field(page, create, 'create').click();
  await hint(page, create, 'name_hint', 'Usuario ya existe');
  assert.ok(await field(page, create, 'create').isDisabled());
  await field(page, create, 'cancel').click();
  await dialog(page, create).waitFor({ state: 'detached' });
  assert.equal(query(data, "SELECT count(*) FROM qmv_users WHERE lower(name) = 'olga'")[0][0], '1');
  await page.context().close();
});

test('an administrator edits another user, whose stored odd type stays unless chosen', async () => {
  const page = await openScreen(run, 'admin', ADMIN_PASSWORD);
  const edit = 'wdlg_edituser';
  await selectRow(page, 'users_table', 'ana');
  await named(page, 'edit_user').click();
  await dialog(page, edit).waitFor();
  await dialog(page, edit).getByText('Editar cuenta usuario (ana)').waitFor();
  await saveScreenshot(page, 'workgroups-edit-user');
  assert.equal(await field(page, edit, 'type').inputValue(), '2');  // Operador
  await field(page, edit, 'fullname').fill('Ana Alba ');
  await field(page, edit, 'type').selectOption({ label: 'Editor' });
  await field(page, edit, 'own_entities').locator('input').check();
  await field(page, edit, 'save').click();
  await answer(page, 'Cambios guardados');
  assert.deepEqual(account('ana'), { type: 'editor', email: 'ana@example.test', fullname: 'Ana Alba ' });
  assert.equal(param('ana', 'view_only_own_entities'), '1');
  assert.equal(param('ana', 'view_only_own_batches'), '0');
  assert.equal((await rowTexts(page, 'users_table', 'ana'))[1], 'editor');

  // "system" is none of the entries: saving without choosing another keeps it.
  await selectRow(page, 'users_table', 'sys1');
  await named(page, 'edit_user').click();
  await dialog(page, edit).waitFor();
  await field(page, edit, 'fullname').fill('sys1x');
  await field(page, edit, 'save').click();
  await answer(page, 'Cambios guardados');
  assert.deepEqual(account('sys1'), { type: 'system', email: 'sys1@example.test', fullname: 'sys1x' });

  // The built-in administrator keeps its type.
  await selectRow(page, 'users_table', 'admin');
  await named(page, 'edit_user').click();
  await dialog(page, edit).waitFor();
  assert.ok(await field(page, edit, 'type').isDisabled());
  await field(page, edit, 'leave').click();
  await dialog(page, edit).waitFor({ state: 'detached' });

  // Two users selected: nothing opens.
  await selectRow(page, 'users_table', 'ana');
  await selectRow(page, 'users_table', 'bea', { add: true });
  await named(page, 'edit_user').click();
  await answer(page, 'Por favor seleccione solo un elemento');
  assert.equal(await dialog(page, edit).count(), 0);
  await page.context().close();
});

test('permissions and variables are stored at once and shown again', async () => {
  const page = await openScreen(run, 'admin', ADMIN_PASSWORD);
  const edit = 'wdlg_edituser';
  await selectRow(page, 'users_table', 'dora');
  await named(page, 'edit_user').click();
  await field(page, edit, 'permissions').click();
  const permissions = dialog(page, 'permissions_dialog');
  await permissions.getByText('Permisos de usuario (dora)').waitFor();
  await saveScreenshot(page, 'workgroups-permissions');
  const download = permissions.locator('[data-name="perms.docstab.downloaddata"] input');
  assert.equal(await download.isChecked(), false);
  await permissions.getByText('Permitir: Descargar datos').waitFor();
  await download.check();
  for (let i = 0; i < 50 && param('dora', 'perms.docstab.downloaddata') !== '1'; i += 1)
    await new Promise((resolve) => setTimeout(resolve, 100));
  assert.equal(param('dora', 'perms.docstab.downloaddata'), '1');
  await page.keyboard.press('Escape');
  await permissions.waitFor({ state: 'detached' });
  await field(page, edit, 'permissions').click();
  await dialog(page, 'permissions_dialog').waitFor();
  assert.equal(await dialog(page, 'permissions_dialog').locator('[data-name="perms.docstab.downloaddata"] input').isChecked(), true);
  assert.equal(await dialog(page, 'permissions_dialog').locator('[data-name="perms.docstab.setbatchstatus"] input').isChecked(), false);
  await dialog(page, 'permissions_dialog').locator('[data-name="close"]').click();
  await dialog(page, 'permissions_dialog').waitFor({ state: 'detached' });

  await field(page, edit, 'variables').click();
  const variables = dialog(page, 'variables_dialog');
  await variables.getByText('Variables de usuario (dora)').waitFor();
  await saveScreenshot(page, 'workgroups-variables');
  for (const key of ['UserVar.x', 'uservar.', '']) {
    await variables.locator('[data-name="new_key"]').fill(key);
    await variables.locator('[data-name="add"]').click();
    await answer(page, "Nombre de propiedad no puede estar en blanco y debe empezar por 'uservar.'");
  }
  assert.equal(query(data, `SELECT count(*) FROM qmv_user_params WHERE usr_id = '${ids.dora}' AND lower(property) LIKE 'uservar.%'`)[0][0], '0');
  const longKey = 'uservar.' + 'a'.repeat(30);
  await variables.locator('[data-name="new_key"]').fill(longKey);
  await variables.locator('[data-name="new_value"]').fill('largo');
  await variables.locator('[data-name="add"]').click();
  await variables.waitFor({ state: 'detached' });
  assert.equal(param('dora', longKey), 'largo');

  await field(page, edit, 'variables').click();
  const again = dialog(page, 'variables_dialog');
  await again.getByText('uservar.' + 'a'.repeat(22) + '...', { exact: true }).waitFor();
  const value = again.locator(`[data-name="value_${longKey}"]`);
  assert.equal(await value.inputValue(), 'largo');
  await value.fill('corto');
  await value.press('Tab');
  for (let i = 0; i < 50 && param('dora', longKey) !== 'corto'; i += 1)
    await new Promise((resolve) => setTimeout(resolve, 100));
  assert.equal(param('dora', longKey), 'corto');
  await again.locator('[data-name="close"]').click();
  await field(page, edit, 'leave').click();
  await page.context().close();
});

test('a user who is not an administrator changes only the own name, e-mail and password', async () => {
  const page = await openScreen(run, 'zed', 'zed-pass-1', { path: '/Dashboard', ready: 'qmk_header' });
  await named(page, 'qmk_user_menu').getByText('zed', { exact: true }).click();
  await named(page, 'qmk_user_popup').getByText('Editar mi cuenta').click();
  const edit = 'wdlg_edituser';
  await dialog(page, edit).waitFor();
  for (const name of ['type', 'permissions', 'variables']) assert.ok(await field(page, edit, name).isDisabled(), name);
  assert.ok(await field(page, edit, 'own_batches').locator('input').isDisabled());
  // A forged form: the disabled controls enabled and changed in the page.
  await page.evaluate(() => {
    for (const element of document.querySelectorAll('[data-name="wdlg_edituser"] select, [data-name="wdlg_edituser"] input'))
      element.disabled = false;
    const select = document.querySelector('[data-name="wdlg_edituser"] select');
    select.value = '0';
    select.dispatchEvent(new Event('change', { bubbles: true }));
    const box = document.querySelector('[data-name="wdlg_edituser"] [data-name="own_batches"] input');
    box.checked = true;
    box.dispatchEvent(new Event('change', { bubbles: true }));
  });
  await field(page, edit, 'fullname').fill('Zed Zeta');
  await field(page, edit, 'email').fill('zed@example.testm');
  await field(page, edit, 'password').pressSequentially('Zed-new-2');
  await field(page, edit, 'repeat').pressSequentially('Zed-new-2');
  await hint(page, edit, 'password_hint', 'Clave Ok');
  await field(page, edit, 'save').click();
  await answer(page, 'Cambios guardados');
  assert.deepEqual(account('zed'), { type: 'indexer', email: 'zed@example.testm', fullname: 'Zed Zeta' });
  assert.equal(param('zed', 'view_only_own_batches'), null);
  await page.context().close();
  const again = await openScreen(run, 'zed', 'Zed-new-2', { path: '/Dashboard', ready: 'qmk_header' });
  await again.context().close();
});

test('deleting refuses the own and the built-in account and sends a signed-in victim back', async () => {
  const victim = await openScreen(run, 'victim', 'victim-pass-1', { path: '/Dashboard', ready: 'qmk_header' });
  const page = await openScreen(run, 'admin', ADMIN_PASSWORD);
  await named(page, 'delete_user').click();
  await answer(page, 'Por favor seleccione solo un elemento');
  await selectRow(page, 'users_table', 'admin');
  await named(page, 'delete_user').click();
  await answer(page, "Sorry, admin user can't be deleted");
  await selectRow(page, 'users_table', 'victim');
  await named(page, 'delete_user').click();
  await answer(page, 'Do you want to delete the selected user?', 'Cancelar');
  assert.notEqual(account('victim'), null);
  await named(page, 'delete_user').click();
  await answer(page, 'Do you want to delete the selected user?', 'Sí');
  await rowOf(page, 'users_table', 'victim').waitFor({ state: 'detached' });
  assert.equal(account('victim'), null);
  assert.equal(query(data, `SELECT count(*) FROM qmv_user_activity WHERE activity = 'UserDeleted' AND Description = '${ids.victim}'`)[0][0], '1');
  assert.equal(query(data, `SELECT count(*) FROM qmv_session_man WHERE userid = '${ids.victim}'`)[0][0], '0');
  // The victim's page notices at its next update.
  await named(victim, 'qmk_login').waitFor({ timeout: 20000 });
  await victim.context().close();
  await page.context().close();

  const carla = await openScreen(run, 'carla', 'carla-pass-1');
  await selectRow(carla, 'users_table', 'carla');
  await named(carla, 'delete_user').click();
  await answer(carla, "Sorry, you can't delete your own user");
  assert.notEqual(account('carla'), null);
  await carla.context().close();
});

test('an administrator demoted meanwhile changes nothing with the next click', async () => {
  const page = await openScreen(run, 'carla', 'carla-pass-1');
  query(data, "UPDATE qmv_users SET type = 'operator' WHERE name = 'carla'");
  await selectRow(page, 'users_table', 'bea');
  await named(page, 'delete_user').click();
  // The page goes back to the start, where the reloaded page asks for the sign-in again.
  await page.waitForURL((url) => !url.search.includes('WorkGroups'), { timeout: 20000 });
  await named(page, 'qmk_login').waitFor({ timeout: 20000 });
  assert.equal(await messageBox(page, 'Do you want to delete').count(), 0);
  assert.notEqual(account('bea'), null);
  query(data, "UPDATE qmv_users SET type = 'admin' WHERE name = 'carla'");
  await page.context().close();
});
