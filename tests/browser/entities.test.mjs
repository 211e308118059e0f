// The entities screen ("/Entities") as an administrator uses it: creating, renaming (the
// links and the batches follow the new id), refusing a taken id, deleting an entity without
// batches and refusing one with a batch, the search box, the row commands that need one
// selected row; other users see no screen.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WINDOW_SIZES, assertScreen, saveScreenshot } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, testData, useProgram } from './qmv-helpers.mjs';
import { answer, dialog, firstColumn, messageBox, named, openScreen, rowOf, rowTexts, selectRow }
  from './users-admin-helpers.mjs';

const data = makeDataFolder();
const ids = {};
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    ids.eva = testData(data, 'user', 'eva', 'eva-pass-1', 'operator');
    ids.todo = testData(data, 'user', 'todo', 'todo-pass-1', 'operator');
    for (const name of ['u1', 'u2', 'u3', 'u4', 'u5', 'u6', 'u7']) ids[name] = testData(data, 'user', name, `${name}-pass-1`, 'editor');
  },
});

function openEntities() {
  return openScreen(run, 'admin', ADMIN_PASSWORD, { path: '/Entities', ready: 'entities_table' });
}

function activities(kind) {
  return query(data, `SELECT Description FROM qmv_user_activity WHERE activity = '${kind}' ORDER BY id`)
    .map((row) => row[0]);
}

async function fillEntity(page, id, name, description) {
  const form = dialog(page, 'wdlg_create_edit_entity');
  await form.locator('[data-name="entity_id"]').fill(id);
  await form.locator('[data-name="entity_name"]').fill(name);
  await form.locator('[data-name="entity_description"]').fill(description);
  return form;
}

// Waits until the button is enabled or disabled as the server answered the last event.
function settled(page, name, disabled) {
  return named(page, name).and(page.locator(disabled ? ':disabled' : ':enabled')).waitFor();
}

function regions(page) {
  return {
    toolbar: named(page, 'entities_toolbar'),
    entities: named(page, 'entities_table'),
    usersToolbar: named(page, 'entity_users_toolbar'),
    users: named(page, 'users_table'),
  };
}

test('an entity is created, and a taken id or an empty field is refused', async () => {
  const page = await openEntities();
  await named(page, 'new_entity').click();
  const form = await fillEntity(page, 'N1', '', '');
  const confirm = form.locator('[data-name="confirm"]');
  assert.equal(await confirm.isDisabled(), true, 'no name: disabled');
  await form.locator('[data-name="entity_name"]').press('Enter');
  assert.equal(query(data, 'SELECT COUNT(*) FROM varnsys_entities')[0][0], '0');
  await fillEntity(page, 'N1', 'Norte <S.A.>', '');
  await confirm.click();
  await form.waitFor({ state: 'detached' });
  await rowOf(page, 'entities_table', 'N1').waitFor();
  assert.deepEqual((await rowTexts(page, 'entities_table', 'N1')).slice(0, 3), ['N1', 'Norte <S.A.>', '']);
  assert.deepEqual(activities('EntityNew'), ['ID: N1 Name: Norte <S.A.> Desc.: ']);

  await named(page, 'new_entity').click();
  await (await fillEntity(page, 'N1', 'Otra', 'x')).locator('[data-name="entity_name"]').press('Enter');
  await answer(page, 'Ya existe una entidad con ese identificador', 'Aceptar');
  await dialog(page, 'wdlg_create_edit_entity').locator('[data-name="cancel"]').click();
  assert.equal(activities('EntityNew').length, 1);
  for (const size of WINDOW_SIZES.filter((s) => s.width !== 1400)) {
    await page.setViewportSize(size);
    await saveScreenshot(page, 'entities');
    await assertScreen(page, regions(page), { minCoverage: 0.8 });
  }
  await page.context().close();
});

test('a renamed entity takes its users and batches along; one with batches is not deleted', async () => {
  query(data, "INSERT INTO varnsys_entities (id, name, description) VALUES ('S1', 'Sur', 'Oficinas'), " +
    "('E1', 'Este', '')");
  query(data, `INSERT INTO qmv_entities_users (user_id, entity_id) VALUES ('${ids.eva}', 'S1')`);
  query(data, `INSERT INTO qmv_user_params (usr_id, property, value) VALUES ('${ids.todo}', 'view_all_entities', '1')`);
  query(data, "INSERT INTO qmv_batches_status (id_batch, id_job, batch_name, status, entity_id) VALUES " +
    "('b1', 'j1', 'L1', 'created', 'S1')");
  const page = await openEntities();
  assert.equal((await rowTexts(page, 'entities_table', 'S1'))[3], 'eva; todo');
  assert.equal((await rowTexts(page, 'entities_table', 'E1'))[3], 'todo');
  await selectRow(page, 'entities_table', 'S1');
  await rowOf(page, 'users_table', 'eva').waitFor();
  await named(page, 'edit_entity').click();
  const form = dialog(page, 'wdlg_create_edit_entity');
  assert.equal(await form.locator('[data-name="entity_name"]').inputValue(), 'Sur');
  await form.locator('[data-name="entity_id"]').fill('S2');
  await form.locator('[data-name="confirm"]').click();
  await form.waitFor({ state: 'detached' });
  await rowOf(page, 'entities_table', 'S2').waitFor();
  assert.deepEqual(query(data, "SELECT entity_id FROM qmv_batches_status WHERE id_batch = 'b1'"), [['S2']]);
  assert.deepEqual(query(data, `SELECT entity_id FROM qmv_entities_users WHERE user_id = '${ids.eva}'`), [['S2']]);
  assert.deepEqual(activities('EntityUpdate'),
    ['ID: S1 Name: Sur Desc.: Oficinas To ID: S2 Name: Sur Desc.: Oficinas']);
  // The row commands wait for a selection again.
  assert.equal(await named(page, 'edit_entity').isDisabled(), true);

  await selectRow(page, 'entities_table', 'S2');
  await named(page, 'delete_entity').click();
  await answer(page, '¿Está seguro que desea eliminar la entidad: S2?', 'Sí');
  await answer(page, 'La entidad tiene lotes y no se puede eliminar', 'Aceptar');
  await selectRow(page, 'entities_table', 'E1');
  await named(page, 'delete_entity').click();
  await answer(page, '¿Está seguro que desea eliminar la entidad: E1?', 'Cancelar');
  assert.equal(activities('EntityDelete').length, 0);
  await named(page, 'delete_entity').click();
  await answer(page, '¿Está seguro que desea eliminar la entidad: E1?', 'Sí');
  await rowOf(page, 'entities_table', 'E1').waitFor({ state: 'detached' });
  assert.deepEqual(activities('EntityDelete'), ['ID: E1']);
  assert.deepEqual(query(data, "SELECT id FROM varnsys_entities ORDER BY id"), [['N1'], ['S2']]);
  await page.context().close();
});

test('the search box filters by id, name or description; several rows disable the row commands', async () => {
  query(data, "INSERT INTO varnsys_entities (id, name, description) VALUES ('Q1', 'O''Neill', 'comilla'), " +
    "('P1', 'Cien%', 'por ciento'), ('P2', 'Cien', 'sin')");
  const page = await openEntities();
  const search = named(page, 'entities_filter');
  const listed = async (expected) => {
    for (let i = 0; i < 100; i += 1) {
      if (JSON.stringify(await firstColumn(page, 'entities_table')) === JSON.stringify(expected)) return expected;
      await page.waitForTimeout(50);
    }
    return firstColumn(page, 'entities_table');
  };
  await search.fill("'");
  assert.deepEqual(await listed(['Q1']), ['Q1']);
  await search.fill('%');
  assert.deepEqual(await listed(['P1']), ['P1']);
  await search.fill('CIENTO');
  assert.deepEqual(await listed(['P1']), ['P1']);
  await search.fill('');
  assert.deepEqual(await listed(['P2', 'P1', 'N1', 'Q1', 'S2']), ['P2', 'P1', 'N1', 'Q1', 'S2']);

  await selectRow(page, 'entities_table', 'P1');
  await settled(page, 'edit_entity', false);
  await selectRow(page, 'entities_table', 'P2', { add: true });
  for (const button of ['edit_entity', 'delete_entity', 'entity_users']) await settled(page, button, true);
  assert.equal(await named(page, 'users_table').locator('[data-r]').count(), 0);
  await page.context().close();
});

// The names of a picker list, top to bottom.
function listNames(page, dialogName, list) {
  return named(page, dialogName).locator(`[data-name="${list}"] .webui-tree-node [data-c="0"]`).allTextContents();
}

// Selects the rows one after the other (Ctrl adds), each once the last shows selected.
async function pick(page, dialogName, list, names) {
  const nodes = named(page, dialogName).locator(`[data-name="${list}"] .webui-tree-node`);
  for (const [i, name] of names.entries()) {
    const node = nodes.filter({ has: page.locator('[data-c="0"]', { hasText: new RegExp(`^${name}$`) }) });
    await node.locator('[data-c="0"]').click({ modifiers: i ? ['Control'] : [] });
    await node.and(page.locator('.table-active')).waitFor();
  }
}

test('the users of an entity are moved between the lists and stored only on Aceptar', async () => {
  query(data, "INSERT INTO varnsys_entities (id, name, description) VALUES ('U1', 'Usuarios', '')");
  const page = await openEntities();
  await selectRow(page, 'entities_table', 'U1');
  await named(page, 'entity_users').click();
  const picker = 'qmk_dlg_entity_users';
  await named(page, picker).getByText('Usuarios disponibles').waitFor();
  const available = await listNames(page, picker, 'available_list');
  assert.ok(!available.includes('system'), 'the system account is not listed');
  assert.equal(await named(page, 'move_right').isDisabled(), true, 'nothing selected');
  assert.equal(await named(page, 'move_all_left').isDisabled(), true, 'nothing assigned');
  // Rows 2, 5 and 7 of the available list arrive in the order 7, 5, 2.
  await pick(page, picker, 'available_list', [available[1], available[4], available[6]]);
  await named(page, 'move_right').click();
  await named(page, picker).locator('[data-name="assigned_list"] .webui-tree-node').nth(2).waitFor();
  assert.deepEqual(await listNames(page, picker, 'assigned_list'), [available[6], available[4], available[1]]);
  await named(page, picker).locator('[data-name="cancel"]').click();
  await named(page, picker).waitFor({ state: 'detached' });
  assert.deepEqual(query(data, "SELECT user_id FROM qmv_entities_users WHERE entity_id = 'U1'"), []);

  await named(page, 'entity_users').click();
  await named(page, picker).getByText('Usuarios disponibles').waitFor();
  await pick(page, picker, 'available_list', ['u1', 'u2']);
  await named(page, 'move_right').click();
  await named(page, picker).locator('[data-name="assigned_list"] .webui-tree-node').nth(1).waitFor();
  await named(page, picker).locator('[data-name="accept"]').click();
  await named(page, picker).waitFor({ state: 'detached' });
  assert.deepEqual(query(data, "SELECT user_id FROM qmv_entities_users WHERE entity_id = 'U1' ORDER BY user_id"),
    [ids.u1, ids.u2].sort().map((id) => [id]));
  // The row's users column and the right-hand list follow without a full reload.
  await rowOf(page, 'users_table', 'u2').waitFor();
  assert.match((await rowTexts(page, 'entities_table', 'U1'))[3], /u1; u2/);
  await page.context().close();
});

test('a user\'s entities are chosen on the users screen, with "Asignar todas las entidades"', async () => {
  const page = await openScreen(run, 'admin', ADMIN_PASSWORD);
  await selectRow(page, 'users_table', 'u3');
  await named(page, 'edit_entities').click();
  const picker = 'qmk_dlg_edit_add_entities';
  await named(page, picker).getByText('Entidades disponibles').waitFor();
  await pick(page, picker, 'available_list', ['Usuarios']);
  await named(page, 'move_right').click();
  await named(page, picker).locator('[data-name="assigned_list"] .webui-tree-node').first().waitFor();
  await named(page, picker).locator('[data-name="all_entities"] input').check();
  for (const button of ['move_right', 'move_left', 'move_all_right', 'move_all_left']) await settled(page, button, true);
  await named(page, picker).locator('[data-name="accept"]').click();
  await named(page, picker).waitFor({ state: 'detached' });
  assert.deepEqual(query(data, `SELECT entity_id FROM qmv_entities_users WHERE user_id = '${ids.u3}'`), [['U1']]);
  assert.deepEqual(query(data, `SELECT value FROM qmv_user_params WHERE usr_id = '${ids.u3}' ` +
    "AND property = 'view_all_entities'"), [['1']]);
  // Shown again as stored.
  await selectRow(page, 'users_table', 'u3');
  await named(page, 'edit_entities').click();
  await named(page, picker).getByText('Entidades asignadas al usuario').waitFor();
  assert.equal(await named(page, picker).locator('[data-name="all_entities"] input').isChecked(), true);
  assert.deepEqual(await listNames(page, picker, 'assigned_list'), ['Usuarios']);
  await saveScreenshot(page, 'user-entities-dialog');
  await named(page, picker).locator('[data-name="cancel"]').click();
  await page.context().close();
});

test('other users get no entities screen', async () => {
  const page = await openScreen(run, 'eva', 'eva-pass-1', { path: '/Entities', ready: 'qmk_header' });
  await page.waitForTimeout(500);
  assert.equal(await named(page, 'entities_table').count(), 0);
  await page.context().close();
});
