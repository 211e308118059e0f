// The document list's dialogs and actions on a job of three batches of two documents with an
// editable field "Tipo" whose values come from a list: the columns, their order and the default
// filter; the preview and opening a document; the batch request and the history; a batch state
// set on two documents of one batch; a list value set on three rows and renamed in the list's
// upkeep; the CSV download with its edge cases, and 403 once the right is gone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { openMenu, pick, saveScreenshot, widget as named } from './helpers.mjs';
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
    testData('doclist', '3', '2');
    testData('userlist', 'doc_tipos', 'Tipo', 'Abono', 'Factura', 'Pedido');
  },
});

const TYPE_COLUMN = 'usr$lst$doc_tipos$edt$Tipo';

const open = (user = 'admin', password = ADMIN_PASSWORD) =>
  openScreen(run, user, password, { path: '/DocumentsView', ready: 'docs_table' });

async function waitForCount(page, count) {
  await page.waitForFunction((n) => {
    const status = document.querySelector('[data-name="docs_status"]');
    return status && status.textContent.trim() === `${n} Documentos encontrados`;
  }, count, { timeout: 20000 });
}

async function openList(options = {}) {
  const page = await open(options.user, options.password);
  await waitForCount(page, options.count ?? 6);
  return page;
}

const headers = async (page) => (await named(page, 'docs_table').locator('.webui-tv-hcell').allTextContents())
  .map((text) => text.trim());
const rows = (page) => named(page, 'docs_table').locator('.webui-tv-rows [data-r]');

// The row of the table whose "Lote" cell (the first column) shows `batch`, the `n`th of them.
function batchRow(page, batch, n = 0) {
  return rows(page).filter({ has: page.locator('[data-c="0"]', { hasText: new RegExp(`^\\s*${batch}\\s*$`) }) }).nth(n);
}

// Waits until no dialog or message box is shown.
async function noDialog(page) {
  await page.waitForFunction(() => ![...document.querySelectorAll('.webui-dialog .modal-content')]
    .some((element) => element.offsetParent !== null));
}

async function selectRows(page, ...locators) {
  for (const [i, row] of locators.entries())
    await row.locator('[data-c="0"]').click({ modifiers: i ? ['Control'] : [] });
}

const jobTable = () => query(data, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE " +
  "'qmv_jt_facturas_%'")[0][0];

function userId(name) {
  return query(data, `SELECT id FROM qmv_users WHERE name = '${name}'`)[0][0];
}

function setUserParam(name, key, value) {
  query(data, `INSERT INTO qmv_user_params (usr_id, property, value) VALUES ('${userId(name)}', '${key}', ` +
    `'${value}') ON CONFLICT (usr_id, property) DO UPDATE SET value = excluded.value`);
}

function activities(name) {
  return query(data, `SELECT to_obj_id, description FROM qmv_user_activity WHERE activity = '${name}' ` +
    'ORDER BY to_obj_id');
}

// Parses the CSV text (";" separated, every field quoted) into rows of fields.
function parseCsv(text) {
  const result = [];
  let row = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') { field += '"'; ++i; } else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ';') { row.push(field); field = ''; } else if (c === '\n') {
      row.push(field); result.push(row); row = []; field = '';
    } else field += c;
  }
  return result;
}

// Clicks the download button and reads the file the browser saves, as Windows-1252 text.
async function download(page) {
  const popup = page.context().waitForEvent('page').then((opened) => opened.waitForEvent('download'));
  const [file] = await Promise.all([Promise.race([page.waitForEvent('download'), popup]),
    named(page, 'docs_download').click()]);
  const bytes = readFileSync(await file.path());
  return { name: file.suggestedFilename(), bytes, text: new TextDecoder('windows-1252').decode(bytes) };
}

test('columns are chosen, labelled and ordered in their dialogs; cancelling changes nothing', async () => {
  const page = await openList();
  const before = await headers(page);
  assert.equal(before[0], 'Lote');
  assert.ok(before.includes('Documento'));

  await pick(page, 'docs_options', 'Seleccionar columnas');
  const columns = dialog(page, 'docs_columns_dialog');
  await columns.getByText('Búsqueda rápida').waitFor();
  const columnRow = (dbname) => columns.locator('tr').filter({ has: page.locator('[data-name="dbname"]',
    { hasText: dbname }) });
  await saveScreenshot(page, 'doclist-columns-dialog');
  await columnRow('.[docpos]').locator('[data-name="visible"] input').uncheck();
  await columnRow('[qmv_batches_status].batch_name').locator('[data-name="viewname"]').fill('Lote del documento');
  await columns.locator('[data-name="accept"]').click();
  await columns.waitFor({ state: 'detached' });
  await page.waitForFunction(() => document.querySelector('[data-name="docs_table"] .webui-tv-hcell')
    ?.textContent.trim() === 'Lote del documento');
  const after = await headers(page);
  assert.ok(!after.includes('Documento'), 'the unticked column is gone');
  assert.equal(after.length, before.length - 1);
  assert.equal(await named(page, 'docs_search_0').getAttribute('placeholder'), 'Lote del documento');

  // "Ordenar columnas": the first row does not move up; the second moves up and is marked.
  await pick(page, 'docs_options', 'Ordenar columnas');
  const order = dialog(page, 'docs_sort_dialog');
  await order.getByText('Mover').first().waitFor();
  const orderRows = order.locator('tbody tr');
  await orderRows.nth(0).locator('[data-name="up"]').click();
  await page.waitForTimeout(300);
  assert.doesNotMatch((await orderRows.nth(0).getAttribute('class')) ?? '', /success/);
  assert.match(await orderRows.nth(0).textContent(), /Lote del documento/);
  await orderRows.nth(1).locator('[data-name="up"]').click();
  await page.waitForFunction(() => document.querySelector('[data-name="docs_sort_dialog"] tbody tr:nth-child(1)')
    ?.className.includes('success'));
  assert.match(await orderRows.nth(0).textContent(), /^\s*2/, 'the number travels with its row');
  await saveScreenshot(page, 'doclist-sort-dialog');
  await order.locator('[data-name="accept"]').click();
  await order.waitFor({ state: 'detached' });
  await page.waitForFunction((second) => document.querySelector('[data-name="docs_table"] .webui-tv-hcell')
    ?.textContent.trim() === second, after[1]);
  assert.equal((await headers(page))[1], 'Lote del documento');

  // Escape leaves the order as it is.
  await pick(page, 'docs_options', 'Ordenar columnas');
  await dialog(page, 'docs_sort_dialog').locator('tbody tr').nth(1).locator('[data-name="up"]').click();
  await page.keyboard.press('Escape');
  await dialog(page, 'docs_sort_dialog').waitFor({ state: 'detached' });
  assert.equal((await headers(page))[1], 'Lote del documento');
  await page.context().close();
});

test('"Filtrar registros" keeps one empty row, and "Hoy" is stored as TODAY and comes back', async () => {
  const page = await openList();
  await pick(page, 'docs_options', 'Filtro por defecto');
  const filter = dialog(page, 'docs_filter_dialog');
  await filter.getByText('Filtrar registros').waitFor();
  const filterRows = filter.locator('tbody tr');
  assert.equal(await filterRows.count(), 1, 'one empty row');
  assert.equal((await filterRows.nth(0).locator('[data-name="field"] option:checked').textContent()).trim(),
    '<<Seleccionar campo>>');
  // The empty row's delete button does nothing.
  await filterRows.nth(0).locator('[data-name="delete"]').click();
  await page.waitForTimeout(300);
  assert.equal(await filterRows.count(), 1);
  await filterRows.nth(0).locator('[data-name="field"]')
    .selectOption({ label: 'Fecha creación - [qmv_doc_status].doc_creation' });
  await page.waitForFunction(() => document.querySelectorAll('[data-name="docs_filter_dialog"] tbody tr').length === 2);
  const conditions = await filterRows.nth(0).locator('[data-name="condition"] option').allTextContents();
  assert.deepEqual(conditions.map((text) => text.trim()), ['Sea igual a', 'Sea mayor o igual a', 'Sea menor o igual a',
    'Hoy', 'Ayer', 'Esta semana', 'Semana anterior', 'Este mes', 'Mes anterior']);
  await filterRows.nth(0).locator('[data-name="condition"]').selectOption({ label: 'Hoy' });
  // A user-name column offers the conditions of a user name only.
  await filterRows.nth(1).locator('[data-name="field"]')
    .selectOption({ label: 'Creador - [qmv_users_1].name AS doc_creator_name' });
  await page.waitForFunction(() => document.querySelectorAll('[data-name="docs_filter_dialog"] tbody tr').length === 3);
  assert.deepEqual((await filterRows.nth(1).locator('[data-name="condition"] option').allTextContents())
    .map((text) => text.trim()), ['Sea igual a']);
  await saveScreenshot(page, 'doclist-filter-dialog');
  await filterRows.nth(1).locator('[data-name="delete"]').click();
  await page.waitForFunction(() => document.querySelectorAll('[data-name="docs_filter_dialog"] tbody tr').length === 2);
  await filter.locator('[data-name="accept"]').click();
  await filter.waitFor({ state: 'detached' });
  // The documents of DOC002 and DOC003 were created 40 days ago.
  await waitForCount(page, 2);

  await pick(page, 'docs_view', 'Salvar como nueva vista');
  const input = dialog(page, 'input_text_dialog');
  await input.locator('[data-name="input_text"]').fill('De hoy');
  await input.locator('[data-name="accept"]').click();
  await input.waitFor({ state: 'detached' });
  const xml = query(data, "SELECT replace(view_xml, char(10), ' ') FROM qmv_jobs_docviews WHERE name = 'De hoy'")[0][0];
  assert.match(xml, /<def_filter dbname="\[qmv_doc_status\]\.doc_creation" cond="TODAY" value="" andor="AND"/);
  await page.context().close();

  const again = await openList({ count: 2 });
  assert.match(await named(again, 'docs_view').textContent(), /De hoy/);
  await pick(again, 'docs_options', 'Filtro por defecto');
  const reopened = dialog(again, 'docs_filter_dialog').locator('tbody tr');
  await reopened.nth(1).waitFor();
  assert.equal((await reopened.nth(0).locator('[data-name="condition"] option:checked').textContent()).trim(), 'Hoy');
  // Escape changes nothing.
  await reopened.nth(0).locator('[data-name="value"]').click();
  await again.keyboard.press('Escape');
  await dialog(again, 'docs_filter_dialog').waitFor({ state: 'detached' });
  await waitForCount(again, 2);
  await pick(again, 'docs_view', 'Borrar vista actual');
  await answer(again, '¿Está seguro?', 'Sí');
  await answer(again, 'Vista eliminada', 'Aceptar');
  await waitForCount(again, 6);
  await again.context().close();
});

test('a selected document shows its first page and opens in the workspace on that document only', async () => {
  const page = await openList({ user: 'operador', password: PASSWORD });
  assert.equal(await named(page, 'docs_open').isDisabled(), true, 'no document known yet');
  await selectRows(page, batchRow(page, 'DOC002', 1));
  await page.waitForFunction(() => {
    const element = document.querySelector('[data-name="docs_viewer"]');
    const engine = window.qmk_imagew_canvas_engine;
    if (!element || !engine) return false;
    const state = engine.state(element.id);
    return !state.waiting && state.image_width > 0;
  }, null, { timeout: 20000 });
  await saveScreenshot(page, 'doclist-preview');
  assert.equal(await named(page, 'docs_open').isEnabled(), true);
  await named(page, 'docs_open').click();
  await named(page, 'qmk_indexview_title').waitFor({ timeout: 30000 });
  assert.match(await named(page, 'qmk_indexview_title').textContent(), /DOC002/);
  await saveScreenshot(page, 'doclist-opened');
  const opened = query(data, `SELECT value FROM qmv_user_params WHERE usr_id = '${userId('operador')}' AND ` +
    "property = 'lastopenedbatch'")[0][0];
  assert.match(opened, /^Facturas@[^\\]+\\DOC002$/);
  await page.context().close();
});

test('a batch nobody holds cannot be requested, and the history lists the document\'s activity', async () => {
  const page = await openList();
  await selectRows(page, batchRow(page, 'DOC003'));
  await named(page, 'docs_request').click();
  await answer(page, "El lote 'DOC003' no esta bloqueado por un usuario", 'Aceptar');
  for (const [docId] of query(data, `SELECT jt.iddoc FROM ${jobTable()} jt JOIN qmv_batches_status b ON ` +
    "jt.idbatch = b.id_batch WHERE b.batch_name = 'DOC003'")) {
    query(data, 'INSERT INTO qmv_user_activity (id_usr, activity, description, code, to_obj_id, to_obj_type, ' +
      `logdate, seconds) VALUES ('${userId('admin')}', 'DocumentChecked', 'checked in the test', 1, '${docId}', ` +
      "'document', datetime('now', 'localtime'), 0)");
  }
  await named(page, 'docs_history').click();
  const history = messageBox(page, 'Historial (admin)');
  await history.waitFor({ timeout: 20000 });
  await history.getByText('checked in the test').waitFor({ timeout: 20000 });
  await saveScreenshot(page, 'doclist-history');
  await page.keyboard.press('Escape');
  await page.context().close();
});

test('a state set on two documents of one batch changes that batch once', async () => {
  const page = await openList();
  await selectRows(page, batchRow(page, 'DOC001', 0), batchRow(page, 'DOC001', 1));
  await named(page, 'docs_set_status').click();
  const box = messageBox(page, 'Seleccionar nuevo estado');
  await box.waitFor();
  assert.deepEqual((await box.locator('[data-name="batches_new_status"] option').allTextContents())
    .map((text) => text.trim()), ['created', 'pre_class', 'processed', 'reprocess', 'reprocess_delay', 'post_class',
    'ready_to_approval', 'ready_to_export', 'exported', 'parked', 'processing_error']);
  await box.getByText('Resetear documentos a valores por defecto').waitFor();
  await saveScreenshot(page, 'doclist-status-dialog');
  await box.locator('[data-name="batches_new_status"]').selectOption('parked');
  await box.getByRole('button', { name: 'Proceder' }).click();
  await box.waitFor({ state: 'detached' });
  await waitForCount(page, 6);
  await noDialog(page);
  const changes = query(data, "SELECT description FROM qmv_user_activity WHERE activity = 'BatchStatusChange'");
  assert.deepEqual(changes, [['set on batches panel, newstatus = parked, reset = 0']]);
  assert.deepEqual(query(data, 'SELECT batch_name, status FROM qmv_batches_status ORDER BY batch_name'),
    [['DOC001', 'parked'], ['DOC002', 'processed'], ['DOC003', 'processed']]);
  await page.context().close();
});

test('a list value set on three rows is written into each; a rename in the list follows into the documents',
  async () => {
    setUserParam('admin', 'current_docid', '');
    const page = await openList();
    // The field's button shows once its column offers its list ("Ver lista").
    await pick(page, 'docs_options', 'Seleccionar columnas');
    const columns = dialog(page, 'docs_columns_dialog');
    await columns.locator('tr').filter({ has: page.locator('[data-name="dbname"]', { hasText: TYPE_COLUMN }) })
      .locator('[data-name="combo_search"] input').check();
    await columns.locator('[data-name="accept"]').click();
    await columns.waitFor({ state: 'detached' });
    await named(page, 'docs_field_button').waitFor();

    // Nothing selected: refused.
    await pick(page, 'docs_field_button', 'Abono');
    await answer(page, 'Debe seleccionar un documento.', 'Aceptar');
    assert.deepEqual(activities('UpdateUserField'), []);

    await selectRows(page, batchRow(page, 'DOC002', 0), batchRow(page, 'DOC002', 1), batchRow(page, 'DOC003', 0));
    await pick(page, 'docs_field_button', 'Abono');
    await answer(page, '¿Está seguro?', 'Sí');
    await waitForCount(page, 6);
    await noDialog(page);
    const logged = activities('UpdateUserField');
    assert.equal(logged.length, 3);
    for (const [, description] of logged) assert.equal(description, `[${jobTable()}].[${TYPE_COLUMN}] set to: Abono`);
    const valued = () => query(data, `SELECT b.batch_name, jt."${TYPE_COLUMN}" FROM ${jobTable()} jt JOIN ` +
      `qmv_batches_status b ON jt.idbatch = b.id_batch WHERE jt."${TYPE_COLUMN}" IS NOT NULL ORDER BY b.batch_name`);
    assert.deepEqual(valued(), [['DOC002', 'Abono'], ['DOC002', 'Abono'], ['DOC003', 'Abono']]);
    await saveScreenshot(page, 'doclist-user-field');

    // The value lives in the database only: saving and synchronising the batch keeps it.
    testData('sync', 'DOC002');
    assert.deepEqual(valued(), [['DOC002', 'Abono'], ['DOC002', 'Abono'], ['DOC003', 'Abono']]);

    // "Mantenimiento": an empty value is refused; a rename follows into the documents.
    await pick(page, 'docs_field_button', 'Mantenimiento');
    const upkeep = dialog(page, 'docs_list_dialog');
    await upkeep.getByText('Mantenimiento (doc_tipos)').waitFor();
    await upkeep.locator('[data-name="add"]').click();
    await answer(page, 'El valor no puede estar en blanco', 'Aceptar');
    const abono = upkeep.locator('tbody tr').filter({ has: page.locator('[data-name="value"]') }).first();
    assert.equal(await abono.locator('[data-name="value"]').inputValue(), 'Abono');
    await abono.locator('[data-name="value"]').fill('Abono rectificado');
    await abono.locator('[data-name="value"]').press('Tab');
    await page.waitForFunction(() => [...document.querySelectorAll('[data-name="docs_list_dialog"] tbody tr')]
      .some((row) => row.className.includes('success')));
    await saveScreenshot(page, 'doclist-list-upkeep');
    await upkeep.locator('[data-name="close"]').click();
    await upkeep.waitFor({ state: 'detached' });
    assert.deepEqual(valued(), [['DOC002', 'Abono rectificado'], ['DOC002', 'Abono rectificado'],
      ['DOC003', 'Abono rectificado']]);
    assert.deepEqual(query(data, 'SELECT user_value, user_icon IS NULL FROM doc_tipos ORDER BY user_value'),
      [['Abono rectificado', '1'], ['Factura', '1'], ['Pedido', '1']]);
    assert.equal(activities('update_user_field_value').length, 1);
    await page.context().close();
  });

test('the CSV file has every row of the view, quoted and escaped, and is refused once the right is gone',
  async () => {
    const table = jobTable();
    const ids = Object.fromEntries(query(data, `SELECT "Codigo", iddoc FROM ${table}`));
    query(data, `UPDATE ${table} SET "Codigo" = 'a"b"c' WHERE "Codigo" = 'C1-1'`);
    query(data, `UPDATE ${table} SET "Codigo" = 'one' || char(13) || char(10) || 'two' WHERE "Codigo" = 'C1-2'`);
    query(data, `UPDATE ${table} SET "Codigo" = NULL WHERE "Codigo" = 'C2-1'`);
    query(data, `UPDATE ${table} SET "Codigo" = '=HYPERLINK("x")' WHERE "Codigo" = 'C2-2'`);
    setUserParam('operador', 'perms.docstab.downloaddata', '1');
    const page = await openList({ user: 'operador', password: PASSWORD });
    assert.equal(await named(page, 'docs_download').getAttribute('target'), '_blank');
    const shown = await headers(page);
    const file = await download(page);
    assert.match(file.name, /^vx_data_\d{4}-\d\d-\d\d \d\d_\d\d_\d\d\.csv$/);
    assert.ok(!file.text.includes('\r'), 'line feeds end the lines');
    assert.ok(file.text.endsWith('\n'));
    const csv = parseCsv(file.text);
    assert.deepEqual(csv[0], ['id_batch', 'id_doc', ...shown], 'the header');
    assert.equal(csv.length, 7);
    assert.ok(csv.every((row) => row.length === shown.length + 2), 'every line has every field');
    const codigo = csv[0].indexOf('Codigo');
    const rowOf = (key) => csv.find((row) => row[1] === ids[key]);
    const cases = [
      { name: 'two quotes', key: 'C1-1', value: 'a"b"c' },
      { name: 'CR LF', key: 'C1-2', value: 'one<CR>two' },
      { name: 'NULL', key: 'C2-1', value: '' },
      { name: 'a formula-like text', key: 'C2-2', value: '\'=HYPERLINK("x")' },
      { name: 'a plain value', key: 'C3-1', value: 'C3-1' },
    ];
    for (const c of cases) assert.equal(rowOf(c.key)?.[codigo], c.value, c.name);
    assert.ok(file.text.includes('"a""b""c"'), 'quotes doubled inside the field');
    assert.ok(file.text.includes('"Fecha creaci\u00f3n"') && file.bytes.includes(0xf3), 'Windows-1252 text');

    // The batch-name filter and the own-batches restriction leave rows out as in the table.
    setUserParam('operador', 'uservar.batches_regex_filter', '^DOC00[12]$');
    const filtered = parseCsv((await download(page)).text);
    assert.deepEqual(filtered.slice(1).map((row) => row[csv[0].indexOf('Lote')]).sort(),
      ['DOC001', 'DOC001', 'DOC002', 'DOC002']);
    setUserParam('operador', 'uservar.batches_regex_filter', '');
    query(data, `UPDATE qmv_batches_status SET id_owner = CASE batch_name WHEN 'DOC003' THEN ` +
      `'${userId('operador')}' ELSE '${userId('admin')}' END`);
    setUserParam('operador', 'view_only_own_batches', '1');
    const own = parseCsv((await download(page)).text);
    assert.deepEqual(own.slice(1).map((row) => row[csv[0].indexOf('Lote')]), ['DOC003', 'DOC003']);

    // The same address answers 403 once the right is gone.
    const url = new URL(await named(page, 'docs_download').getAttribute('href'), run.server.url).href;
    const granted = await page.context().request.get(url);
    assert.equal(granted.status(), 200);
    assert.equal(granted.headers()['content-type'], 'text/csv');
    assert.match(granted.headers()['content-disposition'],
      /^attachment; filename="vx_data_\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.csv"/);
    setUserParam('operador', 'perms.docstab.downloaddata', '0');
    const refused = await page.context().request.get(url);
    assert.equal(refused.status(), 403);
    assert.ok(!(await refused.text()).includes('DOC003'));
    await page.context().close();
  });
