// The verification workspace and its dialogs as a Spanish browser opens them from one-time
// action links, at 1280×720 and 1920×1080: no text cut, every column header and button in reach
// inside its own pane, each dialog in the window, and every text in the session's Spanish.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { named, useWorkspaceServer, withOpenWorkspace } from './verify-workspace-helpers.mjs';
import { checkLooks } from './screen-looks.mjs';

const context = useWorkspaceServer(test, '--templates', 'ana', 'Ana-pass-1', 'editor');

// Runs `body` on the workspace of the fixture's batch that a Spanish browser opens from a
// one-time link of the `action`, and leaves it (the batch checked in) however the body ends.
function withWorkspace(action, body) {
  return withOpenWorkspace(context.browser, context.server, context.data, 'ana', context.key, 'qmk_btn_home', body,
    { action, locale: 'es-ES', viewport: { width: 1280, height: 720 } });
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
