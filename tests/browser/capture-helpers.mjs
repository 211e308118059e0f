// What the batch creation screen's browser tests share: the batch's row, its documents'
// states and the activity rows, read from the data folder's database; the saved document
// tree; a new batch made through the dashboard, files uploaded into it, the selection of
// thumbnails, the page menu and the screen's questions.
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { widget as named } from './helpers.mjs';
import { query } from './qmv-helpers.mjs';
import { dashboardData } from './dashboard-helpers.mjs';

export function batchRow(data, name) {
  return query(data, `SELECT status, batch_documents, batch_images FROM qmv_batches_status WHERE batch_name = '${name}'`)[0];
}

export function documentStates(data, name) {
  return query(data, `SELECT d.doc_status FROM qmv_doc_status d JOIN qmv_batches_status b ON b.id_batch = d.id_batch
    WHERE b.batch_name = '${name}' ORDER BY d.docpos`).map((row) => row[0]);
}

export function activities(data, activity) {
  return query(data, `SELECT code, to_obj_type FROM qmv_user_activity WHERE activity = '${activity}' ORDER BY id`);
}

// The saved tree: each document's pages by image width ("!" after an ignored one), "|"
// between documents. The fixture's page i is 400 + 10 i pixels wide.
// With `property`, each document's value of it instead.
export function tree(data, name, property) {
  return dashboardData(data, 'tree', name, ...(property ? [property] : [])).trim();
}

export function filesIn(folder, prefix) {
  return readdirSync(folder).filter((name) => name.startsWith(prefix)).sort().map((name) => path.join(folder, name));
}

// A new batch of the job "Facturas" named by the job; its name.
export async function createBatch(page) {
  await named(page, 'dashboard_option_create_batches').click();
  await named(page, 'dashboard_create_job').filter({ hasText: '"Facturas"' }).click();
  await named(page, 'qmk_screen_title').waitFor();
  return (await named(page, 'qmk_screen_title').textContent()).match(/Creando lote '([^']+)' en trabajo 'Facturas'/)[1];
}

// Opens the upload dialog and chooses the files; `choose` may set the separation first.
export async function chooseFiles(page, paths, choose = async () => {}) {
  await named(page, 'qmk_pre_class_upload').click();
  await named(page, 'qmk_upload_dialog').waitFor();
  await choose();
  await named(page, 'qmk_upload_files').locator('input[type=file]').setInputFiles(paths);
  await named(page, 'qmk_upload_status').filter({ hasText: 'Lista ficheros actualizada.' }).waitFor();
}

// Uploads the files; `during` answers the option dialogs the files ask for. A page of real
// size takes a while to store on a loaded machine: the dialog closes when it is done.
export async function upload(page, paths, { choose, during = async () => {} } = {}) {
  await chooseFiles(page, paths, choose);
  await named(page, 'qmk_upload_send').click();
  await during();
  await named(page, 'qmk_upload_dialog').waitFor({ state: 'detached', timeout: 120000 });
}

export async function statusCount(page, name) {
  return (await named(page, name).textContent()).replace(/\D/g, '');
}

// The status text `name` ("qmk_status_images", …) once it shows `count`.
export async function waitForCount(page, name, count) {
  await page.waitForFunction(({ name, count }) =>
    document.querySelector(`[data-name="${name}"]`)?.textContent.replace(/\D/g, '') === String(count),
  { name, count });
}

// Selects the thumbnails of the pages at `indexes` (strip order from 0), in that order.
export async function selectThumbs(page, indexes) {
  if (await statusCount(page, 'qmk_status_selected') !== '0') {
    await named(page, 'qmk_select_none').click();  // shown only with a selection
    await waitForCount(page, 'qmk_status_selected', 0);
  }
  for (const [i, index] of indexes.entries()) {
    await named(page, `thumb-${index}`).click({ modifiers: i ? ['Control'] : [] });
    await waitForCount(page, 'qmk_status_selected', i + 1);
  }
}

// The page menu of a thumbnail; the object names of its entries.
export async function openPageMenu(page, index) {
  await named(page, `thumb-${index}`).click({ button: 'right' });
  const menu = named(page, 'qmk_page_menu');
  await menu.waitFor();
  return menu;
}

export async function menuEntries(page, index) {
  const menu = await openPageMenu(page, index);
  const names = await menu.locator('[data-name^="qmk_menu_"]').evaluateAll((items) =>
    items.map((item) => item.getAttribute('data-name')));
  await page.keyboard.press('Escape');
  await menu.waitFor({ state: 'hidden' });
  return names;
}

// Waits until `condition()` holds (a state outside the page: the database, the server's
// output), for at most a minute.
export async function until(condition, what) {
  for (let waited = 0; waited < 60000; waited += 100) {
    if (condition()) return;
    await sleep(100);
  }
  assert.fail(`still waiting for ${what}`);
}

// Answers the PDF options dialog with its options as they are.
export async function answerPdfOptions(page) {
  const dialog = named(page, 'qmk_pdf_dialog').locator('.modal-content');
  await dialog.waitFor();
  await dialog.locator('[data-name="qmk_dialog_ok"]').click();
  await dialog.waitFor({ state: 'detached' });
}

// The open progress dialog's box.
export function progressBox(page) {
  return named(page, 'progress_dialog').locator('.modal-content');
}

// Waits until the progress dialog's status line shows a page of `file` being added
// ("(12/300) file"), the page `atLeast` or a later one; that page's number.
export async function waitForPageProgress(page, file, total, atLeast = 1) {
  const handle = await page.waitForFunction(({ file, total, atLeast }) => {
    const line = document.querySelector('[data-name="progress_dialog"]')?.textContent ?? '';
    const at = line.indexOf(`/${total}) ${file}`);
    const number = at < 0 ? NaN : Number(line.slice(line.lastIndexOf('(', at) + 1, at));
    return number >= atLeast ? number : false;
  }, { file, total, atLeast }, { timeout: 60000, polling: 100 });
  return handle.jsonValue();
}

// Closes with Ok the message that shows `text`; its whole text.
export async function closeMessage(page, text) {
  const ok = page.getByRole('button', { name: /^(Ok|OK|Aceptar)$/ });
  const box = page.locator('.webui-dialog .modal-content:visible').filter({ hasText: text }).filter({ has: ok });
  await box.waitFor({ timeout: 60000 });
  const shown = await box.textContent();
  await box.locator(ok).click();
  await box.waitFor({ state: 'detached' });
  return shown;
}

// Answers the screen's question that shows `text` with Yes.
export async function confirm(page, text) {
  const box = page.locator('.webui-dialog .modal-content:visible').filter({ hasText: text });
  await box.waitFor();
  await box.getByRole('button', { name: /^(Sí|Yes)$/ }).click();
}

