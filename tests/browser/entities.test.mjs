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
  assert.equal(await named(page, 'edit_entity').isDisabled(), false);
  await selectRow(page, 'entities_table', 'P2', { add: true });
  for (const button of ['edit_entity', 'delete_entity', 'entity_users'])
    assert.equal(await named(page, button).isDisabled(), true, button);
  assert.equal(await named(page, 'users_table').locator('[data-r]').count(), 0);
  await page.context().close();
});

test('other users get no entities screen', async () => {
  const page = await openScreen(run, 'eva', 'eva-pass-1', { path: '/Entities', ready: 'qmk_header' });
  await page.waitForTimeout(500);
  assert.equal(await named(page, 'entities_table').count(), 0);
  await page.context().close();
});
