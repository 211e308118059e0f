// The users-by-role tree of a job as an administrator uses it, on its test server beside a
// table of users and a table of batches: the six roles with their states and their users by
// name, users dragged onto a role reach it one by one (the highest row of the users table
// first), other drags and drops on users are ignored, a right-click opens no browser menu,
// and users can be selected, several at once, while roles cannot.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WINDOW_SIZES, assertScreen, saveScreenshot, signInAs, useTestServer, widget } from './helpers.mjs';
import { startSessionTestServer } from './test-server.mjs';
import { drag } from './jobs-helpers.mjs';

const context = useTestServer(test, () => startSessionTestServer(['webserver', 'jobcfg', 'roles_tree_test_server'], {
  prefix: 'varn-roles-tree-',
  name: 'roles tree test server',
  timeout: 20000,
}));

const ROLES = ['Usuarios que pueden crear lotes', 'Usuarios pre-clasificación(Activo)',
  'Usuarios pos-clasificación(Activo)', 'Editores de plantillas(Activo)',
  'Operadores de entrada de datos y corrección(Inactivo)', 'Aprobación de documentos(Inactivo)'];
const ICONS = { admin: 'gearwheels.png', editor: 'pencil.png', operator: 'user.png', indexer: 'user.png',
  cloud: 'cloud.png' };

async function open(viewport = WINDOW_SIZES[0]) {
  return signInAs(context, 'ana', (page) => tree(page).locator('.webui-tree-node').nth(8), { locale: 'es-ES', viewport });
}

function tree(page) {
  return widget(page, 'job_user_roles_tree');
}

// The tree's rows as [indent, text, icon file] in drawing order.
async function rows(page) {
  return tree(page).locator('.webui-tree-node').evaluateAll((nodes) => nodes.map((node) => {
    const icon = node.querySelector('img');
    return [parseInt(node.style.paddingLeft, 10), node.querySelector('[data-c="0"]').textContent,
      icon ? icon.getAttribute('src').split('/').pop() : ''];
  }));
}

function node(page, text) {
  return tree(page).locator('.webui-tree-node', { has: page.locator(`[data-c="0"]:text-is("${text}")`) });
}

function tableRow(page, table, text) {
  return widget(page, table).locator('[data-r]', { has: page.locator(`[data-c="0"]:text-is("${text}")`) })
    .locator('[data-c="0"]');
}

function lineIs(page, name, text) {
  return page.waitForFunction(([name, text]) => document.querySelector(`[data-name="${name}"]`).textContent === text,
    [name, text]);
}

test('the six roles in order with their states, each open with its users by name and type icon', async () => {
  for (const viewport of [WINDOW_SIZES[0], WINDOW_SIZES[2]]) {
    const { page, close } = await open(viewport);
    const found = await rows(page);
    assert.deepEqual(found.map(([indent, text]) => [indent, text]), [
      [0, ROLES[0]], [18, 'elena'], [0, ROLES[1]], [0, ROLES[2]], [0, ROLES[3]], [0, ROLES[4]], [18, 'bruno'],
      [18, 'carla'], [0, ROLES[5]]]);
    const icons = Object.fromEntries(found.filter(([indent]) => indent > 0).map(([, text, icon]) => [text, icon]));
    assert.deepEqual(icons, { elena: ICONS.cloud, bruno: ICONS.editor, carla: ICONS.operator });
    assert.deepEqual(found.filter(([indent]) => indent === 0).map(([, , icon]) => icon), ['box_add.png',
      'index_preferences.png', 'index_preferences.png', 'form_red_edit.png', 'keyboard_key_clock.png',
      'rubberstamp.png']);
    const broken = await tree(page).locator('img').evaluateAll((icons) =>
      icons.filter((icon) => !icon.complete || icon.naturalWidth === 0).map((icon) => icon.getAttribute('src')));
    assert.deepEqual(broken, [], 'every icon is drawn');
    assert.equal(await tree(page).locator('.webui-tree-header').count(), 0, 'no header row');
    await assertScreen(page, { users: widget(page, 'users'), batches: widget(page, 'batches'), tree: tree(page) },
      { fill: false });
    await saveScreenshot(page, 'jobs-roles-tree');
    await close();
  }
});

test('three users dragged onto "Editores de plantillas" reach it one by one, the last row of the table first', async () => {
  const { page, close } = await open();
  // Each click waits for the server's answer: a selection is drawn before the next click.
  const active = widget(page, 'users').locator('.table-active');
  await tableRow(page, 'users', 'bruno').click();
  await active.nth(0).waitFor();
  await tableRow(page, 'users', 'dario').click({ modifiers: ['Control'] });
  await active.nth(1).waitFor();
  await tableRow(page, 'users', 'fabio').click({ modifiers: ['Control'] });
  await active.nth(2).waitFor();
  assert.equal(await active.count(), 3);
  await drag(page, tableRow(page, 'users', 'dario'), node(page, ROLES[3]).locator('[data-c="0"]'));
  await lineIs(page, 'dropped', 'template_cfg fabio, template_cfg dario, template_cfg bruno');
  // The users page adds each one under the role once it has stored it.
  await node(page, 'fabio').waitFor();
  const found = await rows(page);
  const at = found.findIndex(([, text]) => text === ROLES[3]);
  assert.deepEqual(found.slice(at + 1, at + 4), [[18, 'fabio', ICONS.editor], [18, 'dario', ICONS.indexer],
    [18, 'bruno', ICONS.editor]]);
  assert.equal(found[at + 4][1], ROLES[4]);
  await close();
});

test('a batch dragged onto a role and users dropped on a user are ignored', async () => {
  const { page, close } = await open();
  const before = await rows(page);
  await tableRow(page, 'batches', 'Lote 1').click();
  await drag(page, tableRow(page, 'batches', 'Lote 1'), node(page, ROLES[3]).locator('[data-c="0"]'));
  await tableRow(page, 'users', 'fabio').click();
  await drag(page, tableRow(page, 'users', 'fabio'), node(page, 'carla').locator('[data-c="0"]'));
  // A drop that counts comes after both and is the only one written.
  await drag(page, tableRow(page, 'users', 'fabio'), node(page, ROLES[5]).locator('[data-c="0"]'));
  await lineIs(page, 'dropped', 'approval fabio');
  const after = await rows(page);
  assert.deepEqual(after.filter(([, text]) => text !== 'fabio'), before);
  assert.equal(after.filter(([, text]) => text === 'fabio').length, 1);
  await close();
});

test('a right-click on the tree opens no browser menu', async () => {
  const { page, close } = await open();
  await page.evaluate(() => {
    window.contextMenus = [];
    window.addEventListener('contextmenu', (event) => window.contextMenus.push(event.defaultPrevented));
  });
  await node(page, 'carla').click({ button: 'right' });
  await node(page, ROLES[0]).click({ button: 'right' });
  assert.deepEqual(await page.evaluate(() => window.contextMenus), [true, true]);
  await close();
});

test('users are selected, several at once with Control; roles cannot be selected', async () => {
  const { page, close } = await open();
  await node(page, 'carla').locator('[data-c="0"]').click();
  await lineIs(page, 'selection', 'carla');
  await node(page, 'elena').locator('[data-c="0"]').click({ modifiers: ['Control'] });
  await lineIs(page, 'selection', 'elena, carla');
  await node(page, ROLES[3]).locator('[data-c="0"]').click();
  await node(page, ROLES[4]).locator('[data-c="0"]').click({ modifiers: ['Control'] });
  await node(page, 'bruno').locator('[data-c="0"]').click({ modifiers: ['Control'] });
  await lineIs(page, 'selection', 'elena, bruno, carla');
  assert.deepEqual(await tree(page).locator('.webui-tree-node.table-active [data-c="0"]').allTextContents(),
    ['elena', 'bruno', 'carla']);
  await close();
});
