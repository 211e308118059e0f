// The report builder's saved views and its two CSV downloads: a view saved with a period range
// and ticked users comes back onto changed panels; names are unique per user; updating and
// deleting answer with their messages; "/reports2" reopens with the current view; a broken
// view document is reported. The downloads arrive as CSV files whose fields keep quotes,
// semicolons, line breaks and formula marks; the table still pages after a download; a demoted
// administrator and another browser get nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { WINDOW_SIZES, assertMenuWhole, assertScreen, saveScreenshot } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, signIn, testData, useProgram } from './qmv-helpers.mjs';
import { answer, messageBox, named, openScreen } from './users-admin-helpers.mjs';

const data = makeDataFolder();
const ids = {};
const J1 = 'AAAAAAAA-0000-4000-8000-000000000001';
const B1 = 'BBBBBBBB-0000-4000-8000-000000000001';
const TRICKY = '=SUM(A1) said "hi"; then\nleft';

const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    ids.ana = testData(data, 'user', 'ana', 'ana-pass-1', 'operator');
    for (const name of ['zoe', 'yan', 'xia', 'wes', 'vic']) ids[name] = testData(data, 'user', name, `${name}-pass-1`, 'admin');
    query(data, `INSERT INTO qmv_jobs (id_job, job_name) VALUES ('${J1}', 'Facturas')`);
    query(data, `INSERT INTO qmv_batches_status (id_batch, id_job, batch_name) VALUES ('${B1}', '${J1}', 'Lote A')`);
    const rows = [`('2025-06-01 07:00:00', '${ids.ana}', 'UserOpenBatch', '${TRICKY.replace(/'/g, "''")}', 3, 4, ` +
      `'${B1}', 'batch')`];
    for (let i = 0; i < 150; i += 1) {
      rows.push(`('2025-06-01 08:${String(i % 60).padStart(2, '0')}:00', '${ids.ana}', 'Bulk', 'rec ${i}', 1, 2, ` +
        `'${B1}', 'batch')`);
    }
    query(data, 'INSERT INTO qmv_user_activity (logdate, id_usr, activity, Description, code, seconds, to_obj_id, ' +
      `to_obj_type) VALUES ${rows.join(', ')}`);
  },
});

async function openReports(user) {
  const page = await openScreen(run, user, `${user}-pass-1`, { path: '/reports2', ready: 'report_toolbar' });
  await named(page, 'report_status').filter({ hasText: 'Registros encontrados' }).waitFor({ timeout: 20000 });
  return page;
}

function views(user) {
  return query(data, "SELECT id_view, name, replace(view_xml, char(10), '') FROM qmv_report_views " +
    `WHERE id_user = '${ids[user]}' ORDER BY name`);
}

function param(user, name) {
  const rows = query(data, `SELECT value FROM qmv_user_params WHERE usr_id = '${ids[user]}' AND property = '${name}'`);
  return rows.length ? rows[0][0] : undefined;
}

function viewsButton(page) {
  return named(page, 'report_views').locator('button').first();
}

async function openViewsMenu(page) {
  await viewsButton(page).click();
  const menu = page.locator('.dropdown-menu:visible').filter({ has: page.locator('[data-name="report_view_save"]') });
  await menu.waitFor();
  return menu;
}

async function chooseEntry(page, name) {
  const menu = await openViewsMenu(page);
  await menu.locator(`[data-name="${name}"] .dropdown-item`).click();
}

// The saved-view entries of the menu after its separator: [text, checked].
async function savedEntries(page) {
  const menu = await openViewsMenu(page);
  const entries = await menu.locator(':scope > li[data-menuitem]').evaluateAll((items) => items.slice(3).map((li) => [
    li.textContent.trim(), (li.querySelector('img')?.getAttribute('src') ?? '').endsWith('check.png')]));
  await page.keyboard.press('Escape');
  await menu.waitFor({ state: 'hidden' });
  return entries;
}

// Typed as a person does: the accept button follows the validator on each key.
async function typeName(dialog, name) {
  const input = dialog.locator('[data-name="input_text"]');
  await input.fill(name);
  await input.press('End');
}

async function nameDialog(page, name) {
  const dialog = named(page, 'input_text_dialog').locator('.modal-content');
  await dialog.getByText('Salvar vista como').waitFor();
  await typeName(dialog, name);
  await dialog.locator('[data-name="accept"]').click();
  return dialog;
}

async function saveAs(page, name) {
  await chooseEntry(page, 'report_view_save_as');
  const dialog = await nameDialog(page, name);
  await dialog.waitFor({ state: 'detached' });
}

function panel(page, name) {
  return named(page, `report_${name}_panel`);
}

function box(page, name, label) {
  return panel(page, name).locator('.form-check').filter({ hasText: new RegExp(`^\\s*${label}\\s*$`) })
    .locator('input');
}

function period(page, index) {
  return named(page, `report_period_${index}`).locator('input');
}

async function untickAll(page, name) {
  await box(page, name, 'Todos').uncheck();
  await page.waitForFunction((n) => [...document.querySelectorAll(`[data-name="report_${n}_panel"] input`)]
    .slice(1).every((input) => !input.disabled), name);
}

async function dateOf(page, name) {
  return named(page, name).locator('input').inputValue();
}

// A small RFC 4180 reader: fields in double quotes with doubled quotes inside, ";" between them.
function parseCsv(text) {
  const rows = [];
  let row = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; i += 1) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') {
        field += '"';
        i += 1;
      } else if (c === '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c === '"') {
      quoted = true;
    } else if (c === ';') {
      row.push(field);
      field = '';
    } else if (c === '\n') {
      row.push(field);
      rows.push(row);
      row = [];
      field = '';
    } else {
      field += c;
    }
  }
  if (field || row.length) rows.push([...row, field]);
  return rows;
}

// Clicks a download button and reads the file the browser saves.
async function download(page, name) {
  const context = page.context();
  const fromPopup = context.waitForEvent('page').then((popup) => popup.waitForEvent('download'));
  const [file] = await Promise.all([Promise.race([page.waitForEvent('download'), fromPopup]),
    named(page, name).click()]);
  return { name: file.suggestedFilename(), text: readFileSync(await file.path(), 'utf8') };
}

test('a view keeps a period range and ticked users, and brings them back onto changed panels', async () => {
  const page = await openReports('zoe');
  assert.equal((await viewsButton(page).textContent()).trim(), 'Nueva vista');
  const menu = await openViewsMenu(page);
  assert.deepEqual((await menu.locator('.dropdown-item').allTextContents()).map((t) => t.trim()),
    ['Salvar cambios en la vista', 'Salvar como nueva vista', 'Borrar vista actual']);
  assert.equal(await menu.locator('.dropdown-divider').count(), 1);
  await assertMenuWhole(menu, 'views menu');
  await page.keyboard.press('Escape');
  await menu.waitFor({ state: 'hidden' });

  await period(page, 5).check();
  await untickAll(page, 'Users');
  await box(page, 'Users', 'ana').check();
  const from = await dateOf(page, 'report_date_from');
  const to = await dateOf(page, 'report_date_to');
  // An empty name is not accepted, by the button nor by Enter.
  await chooseEntry(page, 'report_view_save');
  const dialog = named(page, 'input_text_dialog').locator('.modal-content');
  await dialog.getByText('Salvar vista como').waitFor();
  await typeName(dialog, '');
  await page.waitForFunction(() => document.querySelector('[data-name="input_text_dialog"] [data-name="accept"]')
    .disabled);
  await dialog.locator('[data-name="input_text"]').press('Enter');
  await page.waitForTimeout(300);
  assert.ok(await dialog.isVisible(), 'the dialog stays open on an empty name');
  assert.equal(views('zoe').length, 0);
  await typeName(dialog, 'Mes de <b>ana</b>');
  await dialog.locator('[data-name="accept"]').click();
  await dialog.waitFor({ state: 'detached' });
  await viewsButton(page).filter({ hasText: 'Mes de <b>ana</b>' }).waitFor();
  const [[id, name, stored]] = views('zoe');
  const xml = stored.replace(/>\s+</g, '><');
  assert.equal(name, 'Mes de <b>ana</b>');
  assert.match(id, /^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$/);
  const day = (shown) => shown.split('/').reverse().join('-');
  assert.ok(xml.includes(`<period type="between" between_date1="${day(from)} 00:00" ` +
    `between_date2="${day(to)} 00:00"`), xml);
  assert.ok(xml.includes(`<users type="selected"><user name="ana">${ids.ana}</user></users>`), xml);
  assert.ok(xml.includes('<jobs type="all" />'), xml);
  assert.equal(param('zoe', 'report_view_current_view'), id);
  assert.deepEqual(await savedEntries(page), [['Mes de <b>ana</b>', true]]);
  await saveScreenshot(page, 'reports-views');

  // Other panels; the view's entry brings its own back.
  await period(page, 0).check();
  await box(page, 'Users', 'Todos').check();
  await page.waitForFunction(() => document.querySelector('[data-name="report_date_from"] input').disabled);
  await chooseEntry(page, id);
  await page.waitForFunction(() => !document.querySelector('[data-name="report_date_from"] input').disabled);
  assert.ok(await period(page, 5).isChecked());
  assert.equal(await dateOf(page, 'report_date_from'), from);
  assert.equal(await dateOf(page, 'report_date_to'), to);
  assert.equal(await box(page, 'Users', 'Todos').isChecked(), false);
  assert.ok(await box(page, 'Users', 'ana').isChecked());
  assert.equal(await box(page, 'Users', 'zoe').isChecked(), false);
  for (const size of [WINDOW_SIZES[0], WINDOW_SIZES[2]]) {
    await page.setViewportSize(size);
    await assertScreen(page, {
      toolbar: named(page, 'report_toolbar'),
      panels: named(page, 'report_panels'),
      table: named(page, 'report_table'),
    }, { fill: false });
  }
  await page.context().close();

  // Reopened with the current view.
  const again = await openReports('zoe');
  assert.equal((await viewsButton(again).textContent()).trim(), 'Mes de <b>ana</b>');
  assert.ok(await period(again, 5).isChecked());
  assert.ok(await box(again, 'Users', 'ana').isChecked());
  assert.deepEqual(await savedEntries(again), [['Mes de <b>ana</b>', true]]);
  await again.context().close();
});

test('a name is taken once per user; update and delete ask first and say what they did', async () => {
  const page = await openReports('yan');
  await saveAs(page, 'Todo');
  await viewsButton(page).filter({ hasText: 'Todo' }).waitFor();
  await saveAs(page, 'Semana');
  await viewsButton(page).filter({ hasText: 'Semana' }).waitFor();
  assert.deepEqual(await savedEntries(page), [['Todo', false], ['Semana', true]]);
  // The same name again is refused, with the name shown.
  await chooseEntry(page, 'report_view_save_as');
  await nameDialog(page, 'Todo');
  const taken = messageBox(page, 'La vista ya existe');
  await taken.waitFor();
  assert.match(await taken.textContent(), /Todo/);
  await answer(page, 'La vista ya existe');
  assert.equal(views('yan').length, 2);
  // Another user may use it.
  const other = await openReports('xia');
  await saveAs(other, 'Todo');
  assert.equal(views('xia').length, 1);
  await other.context().close();

  // "Salvar cambios en la vista" overwrites the current view after the question.
  await period(page, 1).check();
  await chooseEntry(page, 'report_view_save');
  await answer(page, '¿Está seguro?', 'Sí');
  await answer(page, 'Vista actualizada');
  const semana = views('yan').find((row) => row[1] === 'Semana');
  assert.ok(semana[2].includes('<period type="today"'), semana[2]);

  await chooseEntry(page, 'report_view_delete');
  await answer(page, '¿Está seguro?', 'Sí');
  await answer(page, 'Vista eliminada');
  await viewsButton(page).filter({ hasText: 'Nueva vista' }).waitFor();
  assert.deepEqual(await savedEntries(page), [['Todo', false]]);
  assert.deepEqual(views('yan').map((row) => row[1]), ['Todo']);
  assert.equal(param('yan', 'report_view_current_view') ?? '', '');
  // The panels stay as they were.
  assert.ok(await period(page, 1).isChecked());
  await page.context().close();
});

test('a view whose document does not parse is reported, and the builder opens with "Nueva vista"', async () => {
  const page = await openReports('wes');
  await saveAs(page, 'Rota');
  await page.context().close();
  query(data, `UPDATE qmv_report_views SET view_xml = '<varn_view><users>' WHERE id_user = '${ids.wes}'`);
  const context = await run.browser.newContext({ locale: 'es-ES', viewport: { width: 1280, height: 720 } });
  const again = await context.newPage();
  await again.goto(run.server.url + '?_=/reports2');
  await signIn(again, 'wes', 'wes-pass-1');
  await answer(again, 'Error cargando vista');
  await named(again, 'report_status').filter({ hasText: 'Registros encontrados' }).waitFor({ timeout: 20000 });
  assert.equal((await viewsButton(again).textContent()).trim(), 'Nueva vista');
  assert.equal(param('wes', 'report_view_current_view') ?? '', '');
  await context.close();
});

test('the downloads are CSV files that keep every field whole, and only for their administrator', async () => {
  const page = await openReports('vic');
  for (const name of ['report_download_1', 'report_download_2']) {
    assert.equal(await named(page, name).getAttribute('target'), '_blank');
  }
  assert.equal((await named(page, 'report_download_1').textContent()).trim(), 'Informe 1');
  assert.equal(await named(page, 'report_download_2').getAttribute('title'), 'Descargar informe 2');
  await untickAll(page, 'Users');
  await box(page, 'Users', 'ana').check();
  await named(page, 'report_status').filter({ hasText: /^151 Registros/ }).waitFor({ timeout: 20000 });

  const report = await download(page, 'report_download_1');
  // The browser saves "HH_MM_SS"; the server names the file with the colons.
  assert.match(report.name, /^vx_data_report_1_\d{4}-\d\d-\d\d \d\d_\d\d_\d\d\.csv$/);
  assert.ok(report.text.startsWith('\ufeff'), 'a byte-order mark first');
  const rows = parseCsv(report.text.slice(1));
  assert.deepEqual(rows[0], ['Name', 'Date', 'Activity', 'Job', 'Batch', 'Document type', 'Description', 'Code',
    'Seconds', 'Obj type', 'Obj id']);
  assert.equal(rows.length, 152);
  const tricky = rows.find((row) => row[2] === 'UserOpenBatch');
  assert.deepEqual(tricky, ['ana', '2025/06/01 07:00:00', 'UserOpenBatch', 'Facturas', 'Lote A', '', `'${TRICKY}`, '3',
    '4', 'batch', B1]);

  const totals = await download(page, 'report_download_2');
  assert.match(totals.name, /^vx_data_report_2_totals_\d{4}-\d\d-\d\d \d\d_\d\d_\d\d\.csv$/);
  const header = totals.text.slice(1).split('\n')[0];
  assert.ok(header.startsWith('"Date";') && header.endsWith(';'), header);
  assert.ok(header.includes('"Bulk";') && header.includes('"UserOpenBatch";'), header);

  // The table still reads its further pages.
  await named(page, 'report_table').evaluate((element) => { element.scrollTop = element.scrollHeight; });
  await page.waitForFunction(() => {
    const element = document.querySelector('[data-name="report_table"]');
    return Math.round((element.scrollHeight - element.querySelector('.webui-tv-header').offsetHeight) / 26) > 70;
  }, null, { timeout: 20000 });

  // Another browser given the address gets nothing; nor does the same page once demoted.
  const url = new URL(await named(page, 'report_download_1').getAttribute('href'), run.server.url).href;
  const answer1 = await page.context().request.get(url);
  assert.equal(answer1.headers()['content-type'], 'text/csv');
  assert.match(answer1.headers()['content-disposition'],
    /^attachment; filename="vx_data_report_1_\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.csv"/);
  const stranger = await run.browser.newContext();
  assert.equal((await stranger.request.get(url)).status(), 403);
  await stranger.close();
  query(data, `UPDATE qmv_users SET type = 'operator' WHERE id = '${ids.vic}'`);
  try {
    const refused = await page.context().request.get(url);
    assert.equal(refused.status(), 403);
    assert.ok(!(await refused.text()).includes('UserOpenBatch'));
  } finally {
    query(data, `UPDATE qmv_users SET type = 'admin' WHERE id = '${ids.vic}'`);
  }
  await page.context().close();
});
