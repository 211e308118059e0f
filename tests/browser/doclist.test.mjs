// The document list ("/DocumentsView") on a job of 200 documents: the remembered job, view and
// panels, the first 70 rows with the count and paging by scroll, a search box narrowing the
// table after typing and its text back on the next visit of a saved view, "Hoy" in a date
// box, the sort strip and the header sort, saving, updating and deleting a view, and the
// action bar by rights.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WINDOW_SIZES, assertMenuWhole, assertScreen, openMenu, pick, saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, useProgram } from './qmv-helpers.mjs';
import * as dash from './dashboard-helpers.mjs';
import { PASSWORD } from './dashboard-helpers.mjs';
import { answer, dialog, messageBox, openScreen } from './users-admin-helpers.mjs';

const data = makeDataFolder();
const testData = (...args) => dash.dashboardData(data, ...args);

const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    testData('users', PASSWORD);
    // A second job first in the list, so that the remembered job is the one chosen.
    testData('job', 'Albaranes', 'ALB', 'processed', '1');
    testData('doclist', '100', '2');
  },
});

const open = (user = 'admin', password = ADMIN_PASSWORD, viewport = undefined) =>
  openScreen(run, user, password, { path: '/DocumentsView', ready: 'docs_table', viewport });

// The rows the table holds (it draws a window of them; its height holds them all).
const loadedRows = (page) => named(page, 'docs_table').locator('.webui-tv-rows')
  .evaluate((element) => Math.round(element.getBoundingClientRect().height / 26));

async function waitForCount(page, count) {
  await page.waitForFunction((n) => {
    const status = document.querySelector('[data-name="docs_status"]');
    return status && status.textContent.trim() === `${n} Documentos encontrados`;
  }, count, { timeout: 20000 });
}

const cell = (page, row, column) => named(page, 'docs_table').locator(`[data-r="${row}"] [data-c="${column}"]`);
const header = (page, column) => named(page, 'docs_table').locator(`.webui-tv-hcell[data-c="${column}"]`);

function userId(name) {
  return query(data, `SELECT id FROM qmv_users WHERE name = '${name}'`)[0][0];
}

function setUserParam(name, key, value) {
  query(data, `INSERT INTO qmv_user_params (usr_id, property, value) VALUES ('${userId(name)}', '${key}', ` +
    `'${value}') ON CONFLICT (usr_id, property) DO UPDATE SET value = excluded.value`);
}

async function openFacturas({ user = 'admin', password = ADMIN_PASSWORD, count = 200 } = {}) {
  const page = await open(user, password);
  if (!/Facturas/.test(await named(page, 'docs_job').textContent())) await pick(page, 'docs_job', 'Facturas');
  await waitForCount(page, count);
  return page;
}

async function saveViewAs(page, name) {
  await pick(page, 'docs_view', 'Salvar como nueva vista');
  const input = dialog(page, 'input_text_dialog');
  await input.getByText('Salvar vista como').waitFor();
  await input.locator('[data-name="input_text"]').fill(name);
  await input.locator('[data-name="accept"]').click();
  await input.waitFor({ state: 'detached' });
  await page.waitForFunction((text) =>
    document.querySelector('[data-name="docs_view"]').textContent.includes(text), name);
}

test('the chosen job is remembered and opens 70 rows at a time with its count', async () => {
  const first = await open();
  assert.match(await named(first, 'docs_job').textContent(), /Albaranes/, 'the first job of the list');
  await waitForCount(first, 2);
  await pick(first, 'docs_job', 'Facturas');
  await waitForCount(first, 200);
  await first.context().close();
  for (const viewport of WINDOW_SIZES) {
    const page = await open('admin', ADMIN_PASSWORD, viewport);
    await waitForCount(page, 200);
    assert.match(await named(page, 'docs_job').textContent(), /Facturas/);
    assert.match(await named(page, 'docs_view').textContent(), /Nueva vista/);
    assert.equal(await loadedRows(page), 70);
    // The documents of DOC051… were created 40 days ago: they come first.
    assert.ok(Number((await cell(page, 0, 0).textContent()).trim().slice(3)) > 50, 'the oldest documents first');
    await assertScreen(page, {
      toolbar: named(page, 'docs_toolbar'), filters: named(page, 'docs_filter_bar'), sort: named(page, 'docs_sort_bar'),
      actions: named(page, 'docs_action_bar'), table: named(page, 'docs_table'), viewer: named(page, 'docs_viewer'),
      status: named(page, 'docs_status'),
    }, { fill: false });
    await saveScreenshot(page, 'doclist-first');
    const table = named(page, 'docs_table');
    for (const expected of [140, 200]) {
      await table.evaluate((element) => { element.scrollTop = element.scrollHeight; });
      await page.waitForFunction((n) => {
        const rows = document.querySelector('[data-name="docs_table"] .webui-tv-rows');
        return rows && Math.round(rows.getBoundingClientRect().height / 26) >= n;
      }, expected, { timeout: 20000 });
    }
    await page.waitForTimeout(500);
    assert.equal(await loadedRows(page), 200);
    await page.context().close();
  }
});

test('the panels are shown or hidden as the user left them', async () => {
  const page = await openFacturas();
  for (const name of ['docs_show_sort', 'docs_show_viewer']) await named(page, name).click();
  await named(page, 'docs_sort_bar').waitFor({ state: 'hidden' });
  await named(page, 'docs_viewer').waitFor({ state: 'hidden' });
  await page.context().close();
  const again = await openFacturas();
  assert.equal(await named(again, 'docs_sort_bar').isVisible(), false);
  assert.equal(await named(again, 'docs_viewer').isVisible(), false);
  assert.equal(await named(again, 'docs_filter_bar').isVisible(), true);
  assert.doesNotMatch(await named(again, 'docs_show_sort').getAttribute('class'), /\bactive\b/);
  assert.match(await named(again, 'docs_show_filters').getAttribute('class'), /\bactive\b/);
  await named(again, 'docs_show_sort').click();
  await named(again, 'docs_sort_bar').waitFor();
  await named(again, 'docs_show_viewer').click();
  await named(again, 'docs_viewer').waitFor();
  await again.context().close();
  const params = query(data, `SELECT property, value FROM qmv_user_params WHERE usr_id = '${userId('admin')}' ` +
    `AND property IN ('doc_view_sort', 'doc_view_viewer') ORDER BY property`);
  assert.deepEqual(params, [['doc_view_sort', '1'], ['doc_view_viewer', '1']]);
});

test('a search box narrows the table after typing, and "Hoy" keeps the documents of today', async () => {
  const page = await openFacturas();
  const batch = named(page, 'docs_search_0');
  assert.equal(await batch.getAttribute('placeholder'), 'Lote');
  await batch.pressSequentially('DOC01', { delay: 50 });
  await waitForCount(page, 20);
  await named(page, 'docs_clear_search').waitFor();
  await saveScreenshot(page, 'doclist-search');
  await named(page, 'docs_clear_search').click();
  await waitForCount(page, 200);
  await named(page, 'docs_clear_search').waitFor({ state: 'hidden' });
  assert.equal(await batch.inputValue(), '');
  // "Fecha creación" is the fifth box (Lote, Documento, Estado documento, Estado validación, Creador,
  // Propietario del lote, Fecha creación).
  const created = page.locator('[data-name^="docs_search_"][placeholder="Fecha creación"]');
  await created.fill('Hoy');
  await waitForCount(page, 100);
  await created.fill('99/99/2024');
  await waitForCount(page, 200);
  await page.context().close();
});

test('the sort strip and the header sort the rows, and a saved view brings back its sort and texts', async () => {
  const page = await openFacturas();
  await pick(page, 'docs_sort_add', 'Lote');
  await page.waitForFunction(() => document.querySelector('[data-name="docs_sort_0"]'));
  assert.match(await header(page, 0).textContent(), /Lote\(A\)/);
  assert.equal((await cell(page, 0, 0).textContent()).trim(), 'DOC001');
  await pick(page, 'docs_sort_0', 'Descendente');
  await page.waitForFunction(() =>
    document.querySelector('[data-name="docs_table"] [data-r="0"] [data-c="0"]')?.textContent.trim() === 'DOC100');
  assert.match(await header(page, 0).textContent(), /Lote\(D\)/);
  // A header click on another column replaces the sort; a second click turns it.
  await header(page, 1).click();
  await page.waitForFunction(() => /Documento\(A\)/.test(document.querySelector(
    '[data-name="docs_table"] .webui-tv-hcell[data-c="1"]').textContent));
  assert.equal(await page.locator('[data-name="docs_sort_1"]').count(), 0);
  await header(page, 1).click();
  await page.waitForFunction(() => /Documento\(D\)/.test(document.querySelector(
    '[data-name="docs_table"] .webui-tv-hcell[data-c="1"]').textContent));
  await saveScreenshot(page, 'doclist-sorted');

  await saveViewAs(page, 'Por documento');
  await named(page, 'docs_search_0').pressSequentially('DOC09', { delay: 50 });
  await waitForCount(page, 20);
  await page.context().close();

  const again = await openFacturas({ count: 20 });
  assert.match(await named(again, 'docs_view').textContent(), /Por documento/);
  assert.equal(await named(again, 'docs_search_0').inputValue(), 'DOC09');
  assert.match(await header(again, 1).textContent(), /Documento\(D\)/);
  await again.context().close();
});

test('administrators update and delete a view; the view menu lists the job\'s views', async () => {
  // The view of the test before is remembered, with its search text.
  const page = await openFacturas({ count: 20 });
  await saveViewAs(page, 'Temporal');
  await header(page, 0).click();
  await page.waitForFunction(() => /Lote\(A\)/.test(document.querySelector(
    '[data-name="docs_table"] .webui-tv-hcell[data-c="0"]').textContent));
  await pick(page, 'docs_view', 'Salvar cambios en la vista');
  await answer(page, '¿Está seguro?', 'Sí');
  await answer(page, 'Vista actualizada', 'Aceptar');
  const menu = await openMenu(page, 'docs_view');
  await assertMenuWhole(menu, 'view menu');
  assert.ok(await menu.getByText('Temporal', { exact: true }).count());
  await page.keyboard.press('Escape');
  const xml = query(data, "SELECT replace(view_xml, char(10), ' ') FROM qmv_jobs_docviews WHERE name = 'Temporal'")[0][0];
  assert.match(xml, /<sort_field view_fields_dbname="\[qmv_batches_status\]\.batch_name" type="1"/);
  await pick(page, 'docs_view', 'Borrar vista actual');
  await answer(page, '¿Está seguro?', 'Sí');
  await answer(page, 'Vista eliminada', 'Aceptar');
  await page.waitForFunction(() =>
    document.querySelector('[data-name="docs_view"]').textContent.includes('Nueva vista'));
  assert.equal(query(data, "SELECT COUNT(*) FROM qmv_jobs_docviews WHERE name = 'Temporal'")[0][0], '0');
  await page.context().close();
});

test('the action bar follows the rights: a user without them has no download and no state', async () => {
  const page = await openFacturas({ user: 'operador', password: PASSWORD });
  for (const name of ['docs_open', 'docs_request', 'docs_history'])
    assert.equal(await named(page, name).count(), 1, name);
  for (const name of ['docs_download', 'docs_set_status', 'docs_options'])
    assert.equal(await named(page, name).count(), 0, name);
  const menu = await openMenu(page, 'docs_view');
  assert.equal(await menu.getByText('Salvar como nueva vista').count(), 0);
  await page.keyboard.press('Escape');
  await saveScreenshot(page, 'doclist-operator');
  await page.context().close();
  setUserParam('operador', 'perms.docstab.downloaddata', '1');
  setUserParam('operador', 'perms.docstab.setbatchstatus', 'true');
  const granted = await openFacturas({ user: 'operador', password: PASSWORD });
  assert.equal(await named(granted, 'docs_download').count(), 1);
  assert.equal(await named(granted, 'docs_set_status').count(), 0);
  await granted.context().close();
});
