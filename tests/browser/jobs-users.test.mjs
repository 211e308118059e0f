// The users page of a job: users dragged onto a role get it, each with an "AddUserToRole" entry
// for the job and one for the user; template configuration is for editors only; a right-click
// menu takes the selected users from their roles after "¿Está seguro?", and other buttons open
// no menu.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, testData, useProgram } from './qmv-helpers.mjs';
import { checkSizes, choose, dialogWithTitle, drag, expand, node, openJobs, tree, until } from './jobs-helpers.mjs';

const data = makeDataFolder();
const ids = {};
const USERS = [['bruno', 'editor'], ['carla', 'operator'], ['dario', 'indexer'], ['elsa', 'editor'],
  ['fermin', 'admin']];
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    for (const name of ['Reparto', 'Plantillas', 'Quitar'])
      ids[name] = testData(data, 'job', name, name, 'linked').split('@')[1];
    for (const [name, type] of USERS) ids[name] = testData(data, 'user', name, `${name}-Pass-1!`, type);
  },
});

const TEMPLATES = 'Editores de plantillas(Activo)';
const INDEX = 'Operadores de entrada de datos y corrección(Activo)';
const CREATORS = 'Usuarios que pueden crear lotes';

function roles(job) {
  return query(data, `SELECT role, usr_id FROM qmv_job_user_roles WHERE job_id = '${ids[job]}' ORDER BY role, usr_id`);
}

function entries(activity) {
  return query(data, `SELECT Description, code, to_obj_id, to_obj_type, CAST(seconds AS INTEGER) FROM qmv_user_activity
    WHERE activity = '${activity}' ORDER BY id`);
}

function roleTree(page) {
  return named(page, 'job_user_roles_tree');
}

function userRow(page, name) {
  return named(page, 'jobcfg_users_table').locator('[data-r]', { has: page.locator(`[data-c="0"]:text-is("${name}")`) })
    .locator('[data-c="0"]');
}

async function select(page, rows, active) {
  for (const [i, row] of rows.entries()) {
    await row.click(i === 0 ? {} : { modifiers: ['Control'] });
    await active.nth(i).waitFor();
  }
}

// The users under a role of the tree, in drawing order.
async function usersOf(page, role) {
  const rows = await roleTree(page).locator('.webui-tree-node').evaluateAll((nodes) => nodes.map((n) =>
    [parseInt(n.style.paddingLeft, 10), n.querySelector('[data-c="0"]').textContent]));
  const at = rows.findIndex(([, text]) => text === role);
  const users = [];
  for (let i = at + 1; i < rows.length && rows[i][0] > 0; i += 1) users.push(rows[i][1]);
  return users;
}

async function openUsers(job) {
  const page = await openJobs(run);
  await tree(page).waitFor();
  await expand(page, job);
  await choose(page, job, 'Usuarios');
  await node(roleTree(page), TEMPLATES).waitFor();
  return page;
}

test('three users dropped on a role get it, each logged for the job and for the user', async () => {
  const page = await openUsers('Reparto');
  await select(page, ['bruno', 'carla', 'dario'].map((name) => userRow(page, name)),
    named(page, 'jobcfg_users_table').locator('.table-active'));
  await drag(page, userRow(page, 'carla'), node(roleTree(page), INDEX).locator('[data-c="0"]'));
  await node(roleTree(page), 'bruno').waitFor();
  await until(() => roles('Reparto').length, 3);
  assert.deepEqual(roles('Reparto'), ['bruno', 'carla', 'dario'].map((n) => ['index', ids[n]])
    .sort((a, b) => a[1].localeCompare(b[1])));
  const added = entries('AddUserToRole');
  assert.equal(added.length, 6);
  for (const name of ['bruno', 'carla', 'dario']) {
    const text = `/rol:index/username:${name}`;
    assert.deepEqual(added.filter(([d]) => d === text),
      [[text, '1', ids.Reparto, 'job', '0'], [text, '1', ids[name], 'user', '0']], name);
  }
  assert.deepEqual((await usersOf(page, INDEX)).sort(), ['bruno', 'carla', 'dario']);
  await checkSizes(page, 'jobs-users', { users: named(page, 'jobcfg_users_table'), roles: roleTree(page),
    hint: named(page, 'jobcfg_users_hint') });
  await page.context().close();
});

test('a user who is not an editor dropped on template configuration is told so and nothing is stored', async () => {
  const page = await openUsers('Plantillas');
  const before = entries('AddUserToRole').length;
  await userRow(page, 'carla').click();
  await named(page, 'jobcfg_users_table').locator('.table-active').waitFor();
  await drag(page, userRow(page, 'carla'), node(roleTree(page), TEMPLATES).locator('[data-c="0"]'));
  const notice = dialogWithTitle(page, 'Acción');
  await notice.getByText("Usuario 'carla' debe ser editor para configurar plantillas").waitFor();
  await notice.locator('button').click();
  await notice.waitFor({ state: 'detached' });
  assert.deepEqual(roles('Plantillas'), []);
  assert.equal(entries('AddUserToRole').length, before);
  assert.deepEqual(await usersOf(page, TEMPLATES), []);
  // An editor is taken.
  await userRow(page, 'elsa').click();
  await drag(page, userRow(page, 'elsa'), node(roleTree(page), TEMPLATES).locator('[data-c="0"]'));
  await node(roleTree(page), 'elsa').waitFor();
  assert.deepEqual(roles('Plantillas'), [['template_cfg', ids.elsa]]);
  await page.context().close();
});

test('Cancel and other buttons remove nothing', async () => {
  for (const [role, name] of [['cancreatebatches', 'dario'], ['cancreatebatches', 'elsa'], ['index', 'carla'],
    ['index', 'fermin']])
    query(data, `INSERT INTO qmv_job_user_roles (job_id, usr_id, role) VALUES ('${ids.Quitar}', '${ids[name]}', '${role}')`);
  const page = await openUsers('Quitar');
  const menu = page.locator('.webui-popup', { hasText: 'Eliminar usuario(s) del rol' });
  const before = entries('RemoveUserFromRole').length;

  // Left and middle buttons open no menu.
  await node(roleTree(page), 'carla').locator('[data-c="0"]').click();
  await node(roleTree(page), 'carla').locator('[data-c="0"]').click({ button: 'middle' });
  await roleTree(page).locator('.webui-tree-node.table-active').waitFor();
  assert.equal(await menu.count(), 0);

  // A role row in the selection is skipped.
  const active = roleTree(page).locator('.webui-tree-node.table-active');
  await node(roleTree(page), 'dario').locator('[data-c="0"]').click({ modifiers: ['Control'] });
  await active.nth(1).waitFor();
  await node(roleTree(page), CREATORS).locator('[data-c="0"]').click({ modifiers: ['Control'] });
  await node(roleTree(page), 'dario').locator('[data-c="0"]').click({ button: 'right' });
  await menu.waitFor();
  await menu.getByText('Eliminar usuario(s) del rol').click();
  let question = dialogWithTitle(page, 'Acción');
  await question.getByText('¿Está seguro?').waitFor();
  await question.getByRole('button', { name: 'Cancel' }).click();
  await question.waitFor({ state: 'detached' });
  assert.equal(roles('Quitar').length, 4);
  assert.equal(entries('RemoveUserFromRole').length, before);
  await page.context().close();
});

test('selected users of two roles are removed after Yes, role rows skipped', async () => {
  const page = await openUsers('Quitar');
  const menu = page.locator('.webui-popup', { hasText: 'Eliminar usuario(s) del rol' });
  const before = entries('RemoveUserFromRole').length;
  const active = roleTree(page).locator('.webui-tree-node.table-active');
  await node(roleTree(page), 'carla').locator('[data-c="0"]').click();
  await active.nth(0).waitFor();
  await node(roleTree(page), 'dario').locator('[data-c="0"]').click({ modifiers: ['Control'] });
  await active.nth(1).waitFor();
  await node(roleTree(page), CREATORS).locator('[data-c="0"]').click({ modifiers: ['Control'] });
  await node(roleTree(page), 'dario').locator('[data-c="0"]').click({ button: 'right' });
  await menu.waitFor();
  await menu.getByText('Eliminar usuario(s) del rol').click();
  const question = dialogWithTitle(page, 'Acción');
  await question.getByText('¿Está seguro?').waitFor();
  await question.getByRole('button', { name: /^(Yes|Sí)$/ }).click();
  await question.waitFor({ state: 'detached' });
  await node(roleTree(page), 'dario').waitFor({ state: 'detached' });
  assert.deepEqual(roles('Quitar'), [['cancreatebatches', ids.elsa], ['index', ids.fermin]]);
  assert.deepEqual(await usersOf(page, CREATORS), ['elsa']);
  assert.deepEqual(await usersOf(page, INDEX), ['fermin']);
  const removed = entries('RemoveUserFromRole').slice(before);
  assert.equal(removed.length, 4);
  for (const [role, name] of [['cancreatebatches', 'dario'], ['index', 'carla']]) {
    assert.ok(removed.some((r) => r.join('|') === [`rol:${role}/username:${name}`, '1', ids.Quitar, 'job', '0'].join('|')),
      `${name}: the job's entry`);
    assert.ok(removed.some((r) => r.join('|') ===
      [`job:${ids.Quitar}/rol:${role}/username:${name}`, '1', ids[name], 'user', '0'].join('|')), `${name}: the user's entry`);
  }
  await page.context().close();
});
