// Shared by the tests of the users and sessions screen ("/WorkGroups"): signing in on a
// page of its own, the rows of its two tables and the message boxes it answers with.
import { widget } from './helpers.mjs';
import { signIn } from './qmv-helpers.mjs';

export { widget as named };

// A Spanish page of a new browser context (1280x720 unless `viewport` says), signed in, on
// `path` (the screen is shown when its users table is).
export async function openScreen(run, user, password,
  { path = '/WorkGroups', ready = 'users_table', viewport = { width: 1280, height: 720 } } = {}) {
  const context = await run.browser.newContext({ locale: 'es-ES', viewport });
  const page = await context.newPage();
  await page.goto(run.server.url + '?_=' + path);
  await signIn(page, user, password);
  await widget(page, ready).waitFor({ timeout: 20000 });
  return page;
}

function exact(text) {
  return new RegExp('^\\s*' + text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&') + '\\s*$');
}

// The row of a table view whose first column shows `name`.
export function rowOf(page, table, name) {
  return widget(page, table)
    .locator('[data-r]')
    .filter({ has: page.locator('[data-c="0"]', { hasText: exact(name) }) });
}

// The texts of one row, column by column.
export async function rowTexts(page, table, name) {
  const row = rowOf(page, table, name);
  await row.waitFor();
  return (await row.locator('[data-c]').allTextContents()).map((text) => text.trim());
}

// The names in the first column of a table view, in order.
export async function firstColumn(page, table) {
  const cells = widget(page, table).locator('[data-r] [data-c="0"]');
  return (await cells.allTextContents()).map((text) => text.trim());
}

export async function selectRow(page, table, name, { add = false } = {}) {
  await rowOf(page, table, name).locator('[data-c="0"]').click({ modifiers: add ? ['Control'] : [] });
}

// The open message box (or dialog) that shows `text`.
export function messageBox(page, text) {
  return page.locator('.webui-dialog .modal-content:visible').filter({ hasText: text });
}

// Waits for the box showing `text` and clicks its `button`.
export async function answer(page, text, button = 'Aceptar') {
  const box = messageBox(page, text);
  await box.waitFor({ timeout: 20000 });
  await box.getByRole('button', { name: button, exact: true }).click();
  await box.waitFor({ state: 'detached' });
}

// A dialog of the screen by its object name.
export function dialog(page, name) {
  return widget(page, name).locator('.modal-content');
}
