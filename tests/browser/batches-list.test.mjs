// The batch list ("/Batches"): the toolbar by the user's rights on one row beside the search
// box, all actions disabled without a selection, the search with its mark and its return on
// the next visit, the header sort and a column width kept across visits per user, paging on
// scroll, a batch's state set by an administrator rewriting its documents, opening a batch
// in each mode, deletion answered "Cancelar" and of a batch another session holds, the
// entity refusal and the state "unknow" after a disk synchronisation.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WINDOW_SIZES, assertScreen, dragBy, saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, useProgram } from './qmv-helpers.mjs';
import * as dash from './dashboard-helpers.mjs';
import { PASSWORD } from './dashboard-helpers.mjs';
import { answer, messageBox, openScreen } from './users-admin-helpers.mjs';

const data = makeDataFolder();
const testData = (...args) => dash.dashboardData(data, ...args);

const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    testData('users', PASSWORD);
    testData('batches', 'LOTE', 'processed', '90');
    testData('batches', 'FALLO', 'processing_error', '3');
    // A second job, rows of batches without folders (about 200 batches in all) and two
    // entities of the editor; the first job wants every batch to keep an entity.
    testData('job', 'Albaranes', 'ALB', 'processed', '10');
    testData('rows', 'ZETA', 'processed', '100', 'E1');
    testData('entities', 'editora', 'E1', 'E2');
    testData('param', 'input_force_entity_batches', '1');
  },
});

const open = (user, password = PASSWORD, viewport = undefined) =>
  openScreen(run, user, password, { path: '/Batches', ready: 'batches_grid', viewport });

const cellOf = (page, name, column) => named(page, 'batches_grid').locator('[data-r]')
  .filter({ has: page.locator('[data-c="1"]', { hasText: new RegExp(`^\\s*${name}\\s*$`) }) })
  .locator(`[data-c="${column}"]`);

async function searchFor(page, text, rows) {
  await named(page, 'batches_search').fill(text);
  await page.waitForFunction((count) =>
    document.querySelectorAll('[data-name="batches_grid"] [data-r]').length === count, rows);
}

// Every row's state by its batch name, read while the grid is scrolled from its top to its
// bottom a screen at a time.
async function statesWhileScrolling(page) {
  const states = new Map();
  const grid = named(page, 'batches_grid');
  await grid.evaluate((element) => { element.scrollTop = 0; });
  for (let step = 0; step < 40; ++step) {
    await page.waitForTimeout(300);
    const rows = await grid.evaluate((element) => [...element.querySelectorAll('[data-r]')].map((row) =>
      [row.querySelector('[data-c="1"]').textContent.trim(), row.querySelector('[data-c="8"]').textContent.trim()]));
    for (const [name, state] of rows) states.set(name, state);
    const atBottom = await grid.evaluate((element) => {
      const bottom = element.scrollTop + element.clientHeight >= element.scrollHeight - 1;
      element.scrollTop += element.clientHeight;
      return bottom;
    });
    if (atBottom) break;
  }
  return states;
}

function batchRow(name) {
  return query(data, `SELECT status, entity_id FROM qmv_batches_status WHERE batch_name = '${name}'`);
}

// The text of each visible cell of `column` ends before the text of the next column starts.
async function assertCellsApart(page, column) {
  const clashes = await named(page, 'batches_grid').evaluate((grid, c) => {
    const textBox = (cell) => {
      const range = document.createRange();
      range.selectNodeContents(cell);
      return range.getBoundingClientRect();
    };
    const found = [];
    for (const row of grid.querySelectorAll('[data-r]')) {
      const cell = row.querySelector(`[data-c="${c}"]`);
      const next = cell && cell.nextElementSibling;
      if (!cell || !next || !cell.textContent.trim() || !next.textContent.trim()) continue;
      if (textBox(cell).right + 2 > textBox(next).left) found.push(row.dataset.r);
    }
    return found;
  }, column);
  assert.deepEqual(clashes, [], `column ${column} runs into the next one`);
}

function batchNames(page) {
  return named(page, 'batches_grid').locator('[data-r] [data-c="1"]').allTextContents()
    .then((texts) => texts.map((text) => text.trim()));
}

test('each kind of user gets the actions of its rights, all disabled without a selection', async () => {
  const everybody = ['batches_refresh', 'batches_open', 'batches_request', 'batches_search'];
  const cases = [
    { user: 'operador', password: PASSWORD, shown: everybody,
      hidden: ['batches_delete', 'batches_set_status', 'batches_set_entity'] },
    { user: 'editora', password: PASSWORD, shown: [...everybody, 'batches_delete', 'batches_set_entity'],
      hidden: ['batches_set_status'] },
    { user: 'admin', password: ADMIN_PASSWORD, hidden: [],
      shown: [...everybody, 'batches_delete', 'batches_view_status', 'batches_view_log', 'batches_set_status',
        'batches_maintenance'] },
  ];
  for (const c of cases) {
    const page = await open(c.user, c.password);
    for (const name of c.shown) assert.equal(await named(page, name).count(), 1, `${c.user}: ${name}`);
    for (const name of c.hidden) assert.equal(await named(page, name).count(), 0, `${c.user}: ${name}`);
    for (const name of c.shown.filter((n) => !['batches_refresh', 'batches_search', 'batches_maintenance'].includes(n)))
      assert.equal(await named(page, name).isDisabled(), true, `${c.user}: ${name} disabled`);
    await assertScreen(page, { toolbar: named(page, 'batches_toolbar'), grid: named(page, 'batches_grid') },
      { fill: false });
    await saveScreenshot(page, `batches-list-${c.user}`);
    await page.context().close();
  }
});

test('the fullest toolbar keeps the search box on its row, and counts stay apart from dates', async () => {
  for (const viewport of [WINDOW_SIZES[0], WINDOW_SIZES[2]]) {
    const page = await open('admin', ADMIN_PASSWORD, viewport);
    const refresh = await named(page, 'batches_refresh').boundingBox();
    const search = await named(page, 'batches_search').boundingBox();
    const middle = search.y + search.height / 2;
    assert.ok(middle > refresh.y && middle < refresh.y + refresh.height,
      `${viewport.width}: the search box (${JSON.stringify(search)}) beside the buttons (${JSON.stringify(refresh)})`);
    await assertScreen(page, { refresh: named(page, 'batches_refresh'), search: named(page, 'batches_search'),
      maintenance: named(page, 'batches_maintenance'), grid: named(page, 'batches_grid') }, { fill: false });
    for (const column of [3, 4, 5]) await assertCellsApart(page, column);
    await saveScreenshot(page, 'batches-list-admin-toolbar');
    await page.context().close();
  }
});

test('the search narrows the grid, is marked and comes back on the next visit', async () => {
  const page = await open('operador');
  await named(page, 'batches_search').fill('ERROR');
  await page.waitForFunction(() => {
    const cells = [...document.querySelectorAll('[data-name="batches_grid"] [data-r] [data-c="1"]')];
    return cells.length === 3;
  });
  assert.deepEqual((await batchNames(page)).sort(), ['FALLO001', 'FALLO002', 'FALLO003']);
  assert.match(await named(page, 'batches_search').getAttribute('class'), /btn-warning/);
  await saveScreenshot(page, 'batches-list-search');
  await page.context().close();
  const again = await open('operador');
  assert.equal(await named(again, 'batches_search').inputValue(), 'error');
  assert.equal((await batchNames(again)).length, 3);
  await named(again, 'batches_refresh').click();
  await again.waitForFunction(() =>
    document.querySelectorAll('[data-name="batches_grid"] [data-r]').length > 3);
  assert.equal(await named(again, 'batches_search').inputValue(), '');
  await again.context().close();
});

test('a header click sorts, is kept across visits, and scrolling adds the next page', async () => {
  const page = await open('editora');
  await named(page, 'batches_grid').locator('.webui-tv-hcell[data-c="1"]').click();
  await page.waitForFunction(() => {
    const cell = document.querySelector('[data-name="batches_grid"] [data-r="0"] [data-c="1"]');
    return cell && cell.textContent.trim() === 'ALB001';
  });
  await page.context().close();
  const again = await open('editora');
  assert.equal((await batchNames(again))[0], 'ALB001');
  // The view draws a window of the rows; its height holds every row of the first page.
  assert.equal(await named(again, 'batches_grid').locator('.webui-tv-rows').evaluate((rows) =>
    Math.round(rows.getBoundingClientRect().height / 26)), 70, 'the first page');
  assert.match(await again.locator('.webui-tv-hcell[data-c="1"]').textContent(), /▲/);
  // 203 batches of two jobs by name: the first page holds 70, later pages LOTE090.
  // The grid grows as it is scrolled: scroll to its bottom until the last batch shows.
  const lastShown = () => again.evaluate(() => [...document.querySelectorAll(
    '[data-name="batches_grid"] [data-r] [data-c="1"]')].some((cell) => cell.textContent.trim() === 'LOTE090'));
  for (let i = 0; i < 20 && !(await lastShown()); ++i) {
    await named(again, 'batches_grid').evaluate((element) => { element.scrollTop = element.scrollHeight; });
    await again.waitForTimeout(300);
  }
  assert.equal(await lastShown(), true);
  await again.context().close();
});

test('an administrator sets "post_class": every document of the batch goes to "topostclass"', async () => {
  const page = await open('admin', ADMIN_PASSWORD);
  await named(page, 'batches_search').fill('LOTE007');
  await page.waitForFunction(() =>
    document.querySelectorAll('[data-name="batches_grid"] [data-r]').length === 1);
  await named(page, 'batches_grid').locator('[data-r="0"] [data-c="1"]').click();
  await named(page, 'batches_set_status').click();
  await named(page, 'batches_new_status').selectOption('post_class');
  await saveScreenshot(page, 'batches-list-set-status');
  await named(page, 'batches_dialog_accept').click();
  await page.waitForFunction(() => {
    const cell = document.querySelector('[data-name="batches_grid"] [data-r="0"] [data-c="8"]');
    return cell && cell.textContent.trim() === 'post_class';
  });
  const states = query(data, "SELECT d.doc_status FROM qmv_doc_status d JOIN qmv_batches_status b " +
    "ON b.id_batch = d.id_batch WHERE b.batch_name = 'LOTE007'").map((row) => row[0]);
  assert.deepEqual(states, ['topostclass', 'topostclass']);
  await page.context().close();
});

test("opening a batch goes to the workspace in the user's mode and stores it as the last opened one", async () => {
  const cases = [
    { user: 'operador', batch: 'LOTE003', open: (page) => named(page, 'batches_open').click(),
      title: "Entrada de datos en el lote 'LOTE003' del trabajo 'Facturas'" },
    { user: 'editora', batch: 'ALB004', open: (page) => cellOf(page, 'ALB004', 1).dblclick(),
      title: "Configurar lote 'ALB004' del trabajo 'Albaranes'" },
  ];
  for (const c of cases) {
    const page = await open(c.user);
    await searchFor(page, c.batch, 1);
    await cellOf(page, c.batch, 1).click();
    await c.open(page);
    await named(page, 'qmk_indexview_title').waitFor({ timeout: 30000 });
    assert.match((await named(page, 'qmk_indexview_title').textContent()).trim(), new RegExp(`^${c.title}`));
    assert.equal(new URL(page.url()).pathname, '/IndexView');
    const stored = query(data, "SELECT p.value FROM qmv_user_params p JOIN qmv_users u ON u.id = p.usr_id " +
      `WHERE u.name = '${c.user}' AND p.property = 'lastopenedbatch'`).map((row) => row[0]);
    assert.equal(stored.length, 1);
    assert.match(stored[0], new RegExp(`\\\\${c.batch}$`));
    await saveScreenshot(page, `batches-list-open-${c.user}`);
    await page.context().close();
  }
});

test('a dragged column width is kept for its user only', async () => {
  const page = await open('editora');
  const header = named(page, 'batches_grid').locator('.webui-tv-hcell[data-c="1"]');
  const before = (await header.boundingBox()).width;
  await dragBy(page, named(page, 'batches_grid').locator('.webui-tv-resize[data-rs="1"]'), 80, 0);
  await page.waitForFunction(() => {
    const cell = document.querySelector('[data-name="batches_grid"] .webui-tv-hcell[data-c="1"]');
    return cell && cell.getBoundingClientRect().width > 200;
  });
  await page.context().close();
  const stored = query(data, "SELECT p.value FROM qmv_user_params p JOIN qmv_users u ON u.id = p.usr_id " +
    "WHERE u.name = 'editora' AND p.property = 'varn_JobBatches_Table_1'").map((row) => row[0]);
  assert.equal(stored.length, 1);
  assert.match(stored[0], /^\d+\.\d{4}$/);
  const again = await open('editora');
  const kept = (await again.locator('.webui-tv-hcell[data-c="1"]').boundingBox()).width;
  assert.equal(Math.round(kept), Math.trunc(Number(stored[0])), 'read back as whole pixels');
  assert.ok(kept > before + 60, `kept ${kept}, was ${before}`);
  await again.context().close();
  const other = await open('operador');
  assert.equal(Math.round((await other.locator('.webui-tv-hcell[data-c="1"]').boundingBox()).width), Math.round(before));
  await other.context().close();
});

test('deletion answered "Cancelar" keeps the batches; a batch another session holds is kept', async () => {
  // A second browser context holds LOTE011 open in the workspace.
  const holder = await open('operador');
  await searchFor(holder, 'LOTE011', 1);
  await cellOf(holder, 'LOTE011', 1).click();
  await named(holder, 'batches_open').click();
  await named(holder, 'qmk_indexview_title').waitFor({ timeout: 30000 });

  const page = await open('editora');
  await searchFor(page, 'LOTE01', 10);
  await cellOf(page, 'LOTE010', 1).click();
  await cellOf(page, 'LOTE011', 1).click({ modifiers: ['Control'] });
  await named(page, 'batches_delete').click();
  await answer(page, '¿Desea eliminar 2 lote(s)?', 'Cancelar');
  assert.equal(batchRow('LOTE010').length, 1);
  assert.equal(batchRow('LOTE011').length, 1);

  await named(page, 'batches_delete').click();
  await answer(page, '¿Desea eliminar 2 lote(s)?', 'Sí');
  const refusal = messageBox(page, "Sorry, can't delete batch LOTE011");
  await refusal.waitFor({ timeout: 20000 });
  assert.match(await refusal.textContent(), /Delete batch/);
  await saveScreenshot(page, 'batches-list-delete-held');
  await refusal.getByRole('button').click();
  await page.waitForFunction(() =>
    document.querySelectorAll('[data-name="batches_grid"] [data-r]').length === 9);
  assert.deepEqual(batchRow('LOTE010'), []);
  assert.equal(batchRow('LOTE011').length, 1);
  assert.ok(!(await batchNames(page)).includes('LOTE010'));
  await page.context().close();
  await holder.context().close();
});

test('an entity is set; taking the entity away is refused where the job wants one', async () => {
  const page = await open('editora');
  await searchFor(page, 'LOTE02', 10);
  await cellOf(page, 'LOTE020', 1).click();
  await named(page, 'batches_set_entity').click();
  await named(page, 'batches_new_entity').selectOption({ index: 2 });
  await saveScreenshot(page, 'batches-list-set-entity');
  await named(page, 'batches_dialog_accept').click();
  await cellOf(page, 'LOTE020', 2).filter({ hasText: 'E2' }).waitFor();
  assert.deepEqual(batchRow('LOTE020'), [['processed', 'E2']]);

  await cellOf(page, 'LOTE020', 1).click();
  await named(page, 'batches_set_entity').click();
  await named(page, 'batches_new_entity').selectOption({ index: 0 });
  await named(page, 'batches_dialog_accept').click();
  await answer(page, '1 lotes no han podido fijar a entidad nula porque no lo permite la configuración del trabajo',
    /^(Ok|Aceptar)$/);
  assert.deepEqual(batchRow('LOTE020'), [['processed', 'E2']]);
  await page.context().close();
});

test('a disk synchronisation lists the batch folders and gives a batch without a record "unknow"', async () => {
  testData('unrecord', 'LOTE030');
  const page = await open('admin', ADMIN_PASSWORD);
  assert.deepEqual(batchRow('LOTE030'), []);
  await searchFor(page, 'LOTE03', 9);  // the database lists no LOTE030
  await named(page, 'batches_maintenance').locator('button').first().click();
  await named(page, 'batches_sync_disk').click();
  // The synchronisation empties the search and fills the grid from the folders.
  await page.waitForFunction(() =>
    document.querySelector('[data-name="batches_search"]').value === '' &&
    document.querySelectorAll('[data-name="batches_grid"] [data-r]').length > 9, null, { timeout: 30000 });
  // Scrolled from top to bottom: the folders of both jobs, none of the rows without a folder
  // (a database page added on scrolling would bring them).
  const states = await statesWhileScrolling(page);
  assert.equal(states.get('LOTE030'), 'unknow');
  assert.equal(states.get('FALLO001'), 'processing_error', 'a record keeps its state');
  assert.ok(states.has('ALB001'), 'the second job');
  assert.ok(![...states.keys()].some((name) => name.startsWith('ZETA')), 'no row without a folder');
  assert.equal(batchRow('LOTE030')[0][0], 'unknow');
  assert.equal(batchRow('FALLO001')[0][0], 'processing_error');
  await saveScreenshot(page, 'batches-list-sync-disk');
  await page.context().close();
});
