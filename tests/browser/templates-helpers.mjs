// Shared by the tests of the data templates screen ("/DataTemplates"): the data templates test
// server, a Spanish page signed in on it, and the nodes of its template list and schema tree.
import path from 'node:path';
import { useTestServer, widget } from './helpers.mjs';
import { startSessionTestServer } from './test-server.mjs';

// The server and browser of a test file, started before its tests and stopped after them.
export function useTemplatesServer(test) {
  return useTestServer(test, () =>
    startSessionTestServer(['webserver', 'templates', 'datatemplates_test_server'], {
      prefix: 'varn-datatemplates-',
      name: 'data templates test server',
      timeout: 30000,
    }));
}

// The folder the create dialog offers its schemas from.
export function schemaFolder(run) {
  return path.join(run.server.env.VARN_DATA_DIR, 'program', 'qmv', 'xsd_templates');
}

// A Spanish page signed in as the administrator on `screen`, shown once `ready` is.
export async function signedIn(run, screen, ready) {
  const context = await run.browser.newContext({ locale: 'es-ES', viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  await page.goto(run.server.url + screen);
  await widget(page, 'user').fill('admin');
  await widget(page, 'password').fill('admin-pass');
  await widget(page, 'submit-button').click();
  await widget(page, ready).waitFor({ timeout: 20000 });
  return page;
}

// The data templates screen.
export function openTemplates(run) {
  return signedIn(run, '?_=/DataTemplates', 'data_template_tree');
}

function exact(text) {
  return new RegExp('^\\s*' + text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&') + '\\s*$');
}

// The tree node (of the list or the schema tree) showing `text`.
export function node(page, tree, text, nth = 0) {
  return widget(page, tree).locator('.webui-tree-node')
    .filter({ has: page.locator('[data-c="0"]', { hasText: exact(text) }) }).nth(nth);
}

export async function select(page, tree, text, nth = 0) {
  await node(page, tree, text, nth).locator('[data-c="0"]').click();
  await node(page, tree, text, nth).and(page.locator('.table-active')).waitFor();
}

// Opens the schema tree's node showing `text` (nothing when it is open).
export async function expand(page, text, nth = 0) {
  const toggle = node(page, 'data_template_tree', text, nth).locator('.webui-tree-toggle');
  if ((await toggle.textContent()).trim() === '▸') await toggle.click();
  await node(page, 'data_template_tree', text, nth).locator('.webui-tree-toggle', { hasText: '▾' }).waitFor();
}
