// The verification workspace and its dialogs as a Spanish browser opens them from one-time
// action links, at 1280×720 and 1920×1080: no text cut, every column header and button in reach
// inside its own pane, each dialog in the window, and every text in the session's Spanish.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testData } from './qmv-helpers.mjs';
import { named, useWorkspaceServer } from './verify-workspace-helpers.mjs';
import { checkLooks } from './screen-looks.mjs';

const context = useWorkspaceServer(test, '--templates', 'ana', 'Ana-pass-1', 'editor');

// The workspace of the fixture's batch opened by a Spanish browser on a one-time link.
async function openFromLink(action) {
  const code = testData(context.data, 'acc', action, 'ana', context.key);
  const browserContext = await context.browser.newContext({ locale: 'es-ES', viewport: { width: 1280, height: 720 } });
  const page = await browserContext.newPage();
  await page.goto(context.server.url + '?acc=' + code);
  await named(page, 'qmk_main_toolbar').waitFor({ timeout: 30000 });
  await named(page, 'qmk_btn_home').waitFor();
  return page;
}

// Runs `body` on the workspace opened by `action` and leaves it (the batch checked in) however
// the body ends.
async function withWorkspace(action, body) {
  const page = await openFromLink(action);
  try {
    await body(page);
  } finally {
    await page.keyboard.press('Escape').catch(() => {});
    await named(page, 'qmk_btn_home').click({ timeout: 5000 }).catch(() => {});
    await named(page, 'qmk_error_screen').waitFor({ timeout: 10000 }).catch(() => {});
    await page.context().close();
  }
}

// The dialog whose title is `title`, once it stands.
async function dialogTitled(page, title) {
  const box = page.locator('.webui-dialog .modal-content:visible').filter({
    has: page.locator('.modal-title', { hasText: title }),
  });
  await box.waitFor({ timeout: 20000 });
  return box;
}

// Runs the look checks on the dialog that `open` brings up under `title`, checks that its
// buttons speak Spanish and closes it with `close`.
async function checkDialog(page, name, open, title, buttons, close) {
  await open();
  const box = await dialogTitled(page, title);
  await checkLooks(page, `workspace-looks-${name}`, { root: box, dialogs: [box] });
  for (const button of buttons) await box.getByRole('button', { name: button, exact: true }).waitFor();
  await box.getByRole('button', { name: close, exact: true }).click();
  await box.waitFor({ state: 'detached' });
}

test('the data-entry workspace and its dialogs read whole and in Spanish', () => withWorkspace('batch_index', async (page) => {
  await checkLooks(page, 'workspace-looks-data-entry');
  assert.equal((await named(page, 'qmk_btn_home').textContent()).trim(), 'Cerrar');
  assert.equal(await named(page, 'qmk_btn_validate').getAttribute('title'), 'Validar documento [ENTER]');
  await checkDialog(page, 'notes', () => named(page, 'qmk_btn_notes').click(), 'Notas del documento',
    ['Guardar nota'], 'Cerrar');
  await checkDialog(page, 'search', () => named(page, 'qmk_btn_search_mk').click(), 'Búsquedas por clave maestra',
    ['Filtrar documentos'], 'Cerrar');
  await checkDialog(page, 'reset', () => named(page, 'qmk_btn_reset').click(), 'Acción', ['Sí'], 'Cancelar');
}));

test('the template workspace, its document panel and the document information read whole and in Spanish', () =>
  withWorkspace('batch_configure', async (page) => {
  await named(page, 'qmk_btn_document').click();
  await checkLooks(page, 'workspace-looks-template');
  await checkDialog(page, 'info', () => named(page, 'qmk_btn_info').click(), 'Información del documento',
    [], 'Cerrar');
}));
