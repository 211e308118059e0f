// The report builder ("/reports2") on a fixture activity log with known dates, jobs, batches,
// documents and document types: the state a fresh user gets, the panels that narrow the table
// and its summary, a range whose next midnight is left out, the sort and the collapse state
// kept per user, the pages of 70 rows, the chart's rows by hour and by week, the dates' calendar
// in the session's Spanish, and the refusal to users who are not administrators.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WINDOW_SIZES, assertScreen, assertVisible, saveScreenshot } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, testData, useProgram } from './qmv-helpers.mjs';
import { named, openScreen } from './users-admin-helpers.mjs';

const data = makeDataFolder();
const ids = {};
const J1 = 'AAAAAAAA-0000-4000-8000-000000000001';
const J2 = 'AAAAAAAA-0000-4000-8000-000000000002';
const B1 = 'BBBBBBBB-0000-4000-8000-000000000001';
const B2 = 'BBBBBBBB-0000-4000-8000-000000000002';
const D1 = 'DDDDDDDD-0000-4000-8000-000000000001';
const T1 = 'EEEEEEEE-0000-4000-8000-000000000001';

function sqlText(text) {
  return text === null ? 'NULL' : `'${String(text).replace(/'/g, "''")}'`;
}

function pad(n) {
  return String(n).padStart(2, '0');
}

function dbDate(date) {
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())} ` +
    `${pad(date.getHours())}:${pad(date.getMinutes())}:${pad(date.getSeconds())}`;
}

function isoDay(date) {
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

const now = new Date();
const day = (offset, hour = 0, minute = 0, second = 0) =>
  new Date(now.getFullYear(), now.getMonth(), now.getDate() + offset, hour, minute, second);

// ana's records, each with its date, activity, object type and object.
const anaRecords = [
  [day(0, 12), 'UserOpenBatch', 'batch', B1],
  [day(1), 'JobLinked', 'job', J2],
  [day(-30), 'UserLogon', '', ''],
  [day(-31, 23, 59, 59), 'UserLogon', '', ''],
  [day(0, 8, 10), 'DocJoin', 'document', D1],
  [day(0, 8, 40), 'ZoneCreated', 'document_type', T1],
  [day(-2, 10), 'JobLinked', 'job', J2],
  [day(-9, 10), 'JobLinked', 'job', J1],
];

const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    for (const name of ['ana', 'bea']) ids[name] = testData(data, 'user', name, `${name}-pass-1`, 'operator');
    for (const name of ['zoe', 'yan', 'xia', 'wes', 'val']) ids[name] = testData(data, 'user', name, `${name}-pass-1`, 'admin');
    query(data, `INSERT INTO qmv_jobs (id_job, job_name) VALUES ('${J1}', 'Facturas'), ('${J2}', 'Albaranes <b>')`);
    query(data, `INSERT INTO qmv_batches_status (id_batch, id_job, batch_name) VALUES ('${B1}', '${J1}', 'Lote A'), ` +
      `('${B2}', '${J2}', 'Lote B')`);
    query(data, `INSERT INTO qmv_doc_status (id_doc, id_batch) VALUES ('${D1}', '${B1}')`);
    query(data, `INSERT INTO qmv_jobtypes (id_type, id_job, name) VALUES ('${T1}', '${J1}', 'Factura')`);
    const rows = anaRecords.map(([date, activity, type, object]) =>
      `(${sqlText(dbDate(date))}, '${ids.ana}', ${sqlText(activity)}, 'd', 1, 0, ${sqlText(object)}, ${sqlText(type)})`);
    // bea's 150 records, one a minute, about the batch of the second job.
    for (let i = 0; i < 150; i += 1) {
      rows.push(`(${sqlText(dbDate(new Date(2025, 5, 1, 8, i)))}, '${ids.bea}', 'Bulk', 'rec ${i}', 1, 2, ` +
        `'${B2}', 'batch')`);
    }
    query(data, 'INSERT INTO qmv_user_activity (logdate, id_usr, activity, Description, code, seconds, to_obj_id, ' +
      `to_obj_type) VALUES ${rows.join(', ')}`);
  },
});

async function openReports(user, password = `${user}-pass-1`) {
  const page = await openScreen(run, user, password, { path: '/reports2', ready: 'report_toolbar' });
  await named(page, 'report_status').filter({ hasText: 'Registros encontrados' }).waitFor({ timeout: 20000 });
  return page;
}

function param(user, name) {
  const rows = query(data, `SELECT value FROM qmv_user_params WHERE usr_id = '${ids[user]}' AND property = '${name}'`);
  return rows.length ? rows[0][0] : undefined;
}

// The records written by the sign-ins of the tests' administrators (logons, of no object type).
function signInRecords() {
  return query(data, `SELECT logdate FROM qmv_user_activity WHERE id_usr NOT IN ('${ids.ana}', '${ids.bea}')`)
    .map((row) => row[0]);
}

function panel(page, name) {
  return named(page, `report_${name}_panel`);
}

// The check box of a list panel's row by its label.
function box(page, name, label) {
  return panel(page, name).locator('.form-check').filter({ hasText: new RegExp(`^\\s*${label}\\s*$`) })
    .locator('input');
}

async function status(page) {
  return (await named(page, 'report_status').textContent()).trim();
}

// Waits for the summary line to count the fixture's `base` records and the sign-ins' records
// (the sessions of the tests write theirs while the tests run, so any number of them written
// from `since`, the count taken before the action, to now).
async function waitForCount(page, base, since = signInRecords().length) {
  let shown = '';
  for (let i = 0; i < 200; i += 1) {
    shown = await status(page);
    const count = Number(shown.split(' ')[0]);
    if (shown.includes('Registros encontrados') && count >= base + since && count <= base + signInRecords().length) {
      return count - base;
    }
    await page.waitForTimeout(100);
  }
  throw new Error(`the summary does not count ${base} records and the sign-ins': ${shown}`);
}

// The texts of the drawn rows of a table view.
async function tableRows(page, table) {
  return named(page, table).locator('[data-r]').evaluateAll((rows) =>
    rows.map((row) => [...row.querySelectorAll('[data-c]')].map((cell) => cell.textContent.trim())));
}

async function loadedRows(page) {
  return named(page, 'report_table').evaluate((element) =>
    Math.round((element.scrollHeight - element.querySelector('.webui-tv-header').offsetHeight) / 26));
}

async function scrollToEnd(page) {
  await named(page, 'report_table').evaluate((element) => { element.scrollTop = element.scrollHeight; });
}

async function collapsed(page, name) {
  return (await panel(page, name).getAttribute('class')).includes('webui-collapsed');
}

async function fieldDisabled(page, name) {
  return named(page, name).evaluate((element) =>
    element.tagName === 'INPUT' ? element.disabled : element.querySelector('input').disabled);
}

async function choosePeriod(page, index) {
  await named(page, `report_period_${index}`).locator('input').check();
}

test('a fresh user gets every panel open but the activities, "Todo" and every "Todos" ticked', async () => {
  const page = await openReports('zoe');
  for (const name of ['Periods', 'Jobs', 'ObjTypes', 'Users']) assert.equal(await collapsed(page, name), false, name);
  assert.equal(await collapsed(page, 'Activity'), true, 'activities collapsed');
  assert.ok(await named(page, 'report_period_0').locator('input').isChecked());
  for (const field of ['report_date_from', 'report_date_to']) assert.ok(await fieldDisabled(page, field), field);
  for (const name of ['Jobs', 'ObjTypes', 'Users']) {
    assert.ok(await box(page, name, 'Todos').isChecked(), `${name}: Todos`);
  }
  assert.ok(await box(page, 'Jobs', 'Facturas').isDisabled());
  assert.equal(await box(page, 'Jobs', 'Facturas').isChecked(), false);
  // The job's name is plain text.
  assert.equal(await panel(page, 'Jobs').locator('b').count(), 0);
  // The system account is nobody to report on, and a record of no object type offers no blank row.
  const labels = async (name) => (await panel(page, name).locator('.form-check').allTextContents()).map((t) => t.trim());
  const users = await labels('Users');
  assert.ok(users.includes('ana') && !users.includes('system'), JSON.stringify(users));
  const types = await labels('ObjTypes');
  assert.ok(types.includes('batch') && !types.includes(''), JSON.stringify(types));
  await box(page, 'Jobs', 'Albaranes <b>').waitFor({ state: 'attached' });
  assert.ok((await status(page)).startsWith(`${158 + signInRecords().length} Registros encontrados - Periodo "Todo" - ` +
    'Usuarios (Todos los usuarios) - Trabajos (Todos los trabajos) - Actividad (Todo)'), await status(page));
  const headers = (await named(page, 'report_table').locator('.webui-tv-hcell').allTextContents()).map((t) => t.trim());
  assert.equal(headers[1], 'Fecha ▼', 'sorted by date, newest first');
  assert.deepEqual(headers.map((h) => h.replace(/\s*[▲▼]$/, '')), ['Usuario', 'Fecha', 'Actividad', 'Trabajo', 'Lote', 'Tipo de documento', 'Descripción',
    'Code', 'Segundos', 'Obj type', 'Obj id']);
  // Newest first: tomorrow's midnight record of ana, then today 12:00 with its job and batch (the
  // sign-ins of the other users, dated now, fall between them after noon and are left aside).
  const rows = (await tableRows(page, 'report_table')).filter((row) => row[0] === 'ana' || row[0] === 'bea');
  assert.deepEqual(rows[0].slice(0, 5), ['ana', dbDate(day(1)).replace(/-/g, '/'), 'JobLinked', 'Albaranes <b>', '']);
  assert.deepEqual(rows[1].slice(0, 5), ['ana', dbDate(day(0, 12)).replace(/-/g, '/'), 'UserOpenBatch', 'Facturas',
    'Lote A']);
  for (const size of [WINDOW_SIZES[0], WINDOW_SIZES[2]]) {
    await page.setViewportSize(size);
    await saveScreenshot(page, 'reports-builder');
    await assertScreen(page, {
      toolbar: named(page, 'report_toolbar'),
      panels: named(page, 'report_panels'),
      table: named(page, 'report_table'),
    }, { fill: false });
  }
  await page.context().close();
});

test('unticking "Todos" of the jobs and ticking one job narrows the table and the summary', async () => {
  const page = await openReports('yan');
  await box(page, 'Jobs', 'Todos').uncheck();
  await box(page, 'Jobs', 'Facturas').waitFor({ state: 'attached' });
  await page.waitForFunction(() => [...document.querySelectorAll('[data-name="report_Jobs_panel"] input')]
    .slice(1).every((input) => !input.disabled));
  assert.equal(param('yan', 'varn_Report_Jobs_Sel_All'), '0');
  await box(page, 'Jobs', 'Facturas').check();
  // The job's records through its batch, document, document type and itself; not those of no
  // job (logons, the sign-ins' included).
  await named(page, 'report_status').filter({ hasText: /^\s*4 Registros encontrados/ }).waitFor({ timeout: 20000 });
  assert.ok((await status(page)).includes('Trabajos (Facturas)'), await status(page));
  assert.equal(param('yan', `varn_Report_Jobs_Sel_${J1}`), '1');
  assert.equal(param('yan', `varn_Report_Jobs_Sel_${J2}`), '0');
  const activities = (await tableRows(page, 'report_table')).filter((row) => row[0] === 'ana').map((row) => row[2])
    .sort();
  assert.deepEqual(activities, ['DocJoin', 'JobLinked', 'UserOpenBatch', 'ZoneCreated']);
  assert.ok((await tableRows(page, 'report_table')).every((row) => row[0] === 'ana'), 'no sign-in of another user');
  await page.context().close();
});

test('"Periodo:" from 30 days ago to today leaves out the record at the next midnight', async () => {
  const page = await openReports('xia');
  await choosePeriod(page, 5);
  await waitForCount(page, 6, 0);
  assert.equal(param('xia', 'varn_Report_PeriodSel'), '5');
  assert.ok((await status(page)).includes(`Periodo "Periodo:" ${isoDay(day(-30))} - ${isoDay(day(0))}`),
    await status(page));
  const dates = (await tableRows(page, 'report_table')).map((row) => row[1]);
  assert.ok(!dates.includes(dbDate(day(1)).replace(/-/g, '/')), 'the next midnight is out');
  assert.ok(dates.includes(dbDate(day(-30)).replace(/-/g, '/')), 'the first midnight is in');
  await saveScreenshot(page, 'reports-builder-range');
  await page.context().close();
  // Reopened: "Periodo:" is chosen with both dates enabled at their defaults.
  const again = await openReports('xia');
  assert.ok(await named(again, 'report_period_5').locator('input').isChecked());
  for (const field of ['report_date_from', 'report_date_to']) assert.equal(await fieldDisabled(again, field), false);
  await waitForCount(again, 6, 0);
  // The date's calendar speaks the session's Spanish and starts the week on Monday.
  await named(again, 'report_date_from').locator('input').click();
  const calendar = named(again, 'report_date_from').locator('.webui-calendar');
  await assertVisible(calendar, 'the calendar');
  assert.match(await calendar.locator('.webui-cal-head span').textContent(),
    /^(enero|febrero|marzo|abril|mayo|junio|julio|agosto|septiembre|octubre|noviembre|diciembre) \d{4}$/);
  assert.deepEqual(await calendar.locator('th').allTextContents(), ['L', 'M', 'X', 'J', 'V', 'S', 'D']);
  assert.equal(await calendar.locator('th').first().getAttribute('title'), 'lunes');
  await again.context().close();
});

test('a header click is stored and kept after reopening; the collapse state too', async () => {
  const page = await openReports('wes');
  await named(page, 'report_table').locator('.webui-tv-hcell').filter({ hasText: /^\s*Usuario\s*$/ }).click();
  await page.waitForFunction(() => {
    const cell = document.querySelector('[data-name="report_table"] [data-r="0"] [data-c="0"]');
    return cell && cell.textContent.trim() === 'ana';
  }, null, { timeout: 20000 });
  assert.equal(param('wes', 'varn_Report_Table_Sort'), '0;0');
  // Collapse the jobs panel and open the activities.
  await panel(page, 'Jobs').locator('.webui-panel-toggle').click();
  await panel(page, 'Activity').locator('.webui-panel-toggle').click();
  await panel(page, 'Activity').locator('table').waitFor();
  await page.waitForFunction(() => !document.querySelector('[data-name="report_Activity_panel"]').className
    .includes('webui-collapsed'));
  // Another screen of the same page: the report builder goes and stores the panels' state.
  await page.evaluate(() => {
    history.pushState({}, '', '/?_=/WorkGroups');
    window.dispatchEvent(new PopStateEvent('popstate'));
  });
  await named(page, 'users_table').waitFor({ timeout: 20000 });
  assert.equal(param('wes', 'varn_Report_Jobs_Collapse'), '1');
  assert.equal(param('wes', 'varn_Report_Activity_Collapse'), '0');
  await page.context().close();

  const again = await openReports('wes');
  assert.equal(await collapsed(again, 'Jobs'), true, 'jobs collapsed');
  assert.equal(await collapsed(again, 'Activity'), false, 'activities open');
  const names = (await tableRows(again, 'report_table')).map((row) => row[0]);
  assert.equal(names[0], 'ana', 'by name, ascending');
  await again.context().close();
});

test('150 records come as pages of 70, 70 and 10', async () => {
  const page = await openReports('val');
  await box(page, 'Users', 'Todos').uncheck();
  await page.waitForFunction(() => [...document.querySelectorAll('[data-name="report_Users_panel"] input')]
    .slice(1).every((input) => !input.disabled));
  await box(page, 'Users', 'bea').check();
  await waitForCount(page, 150, 0);
  await page.waitForFunction(() => {
    const element = document.querySelector('[data-name="report_table"]');
    return Math.round((element.scrollHeight - element.querySelector('.webui-tv-header').offsetHeight) / 26) === 70;
  }, null, { timeout: 20000 });
  for (const expected of [140, 150]) {
    await scrollToEnd(page);
    await page.waitForFunction((n) => {
      const element = document.querySelector('[data-name="report_table"]');
      return Math.round((element.scrollHeight - element.querySelector('.webui-tv-header').offsetHeight) / 26) === n;
    }, expected, { timeout: 20000 });
  }
  await scrollToEnd(page);
  await named(page, 'report_table').locator('[data-r="149"]').waitFor({ timeout: 20000 });
  await page.waitForTimeout(1000);
  assert.equal(await loadedRows(page), 150, 'nothing after the last');
  await page.context().close();
});

test('the chart rows: by hour for "Hoy", by week on its Monday for "Última semana"', async () => {
  const page = await openReports('zoe');
  await choosePeriod(page, 1);
  // Today 08:10, 08:40, 12:00 and the next midnight, which is not before today; the sign-ins.
  await waitForCount(page, 4, 0);
  const hours = new Set([`${isoDay(day(0))} 08`, `${isoDay(day(0))} 12`, `${isoDay(day(1))} 00`,
    ...signInRecords().map((date) => date.slice(0, 13))]);
  const hourly = await tableRows(page, 'report_totals');
  assert.equal(hourly.length, hours.size, JSON.stringify(hourly));
  const totalsHeaders = (await named(page, 'report_totals').locator('.webui-tv-hcell').allTextContents())
    .map((t) => t.trim());
  const docJoin = totalsHeaders.indexOf('DocJoin');
  assert.ok(docJoin > 0, JSON.stringify(totalsHeaders));
  // One DocJoin, at 08:00 (with a ZoneCreated in the same hour); 0 in the other hours.
  assert.deepEqual(hourly.map((row) => row[docJoin]).sort(), ['1', ...Array(hours.size - 1).fill('0')].sort());
  await named(page, 'report_chart').waitFor();
  await saveScreenshot(page, 'reports-builder-today');

  await choosePeriod(page, 3);
  // Today's three, two days ago; tomorrow's midnight is in as well.
  await waitForCount(page, 5, 0);
  const monday = (date) => {
    const d = new Date(date.getFullYear(), date.getMonth(), date.getDate());
    d.setDate(d.getDate() - ((d.getDay() + 6) % 7));
    return d.getTime();
  };
  const weeks = new Set([day(0), day(1), day(-2)].map(monday));
  const weekly = await tableRows(page, 'report_totals');
  assert.equal(weekly.length, weeks.size, JSON.stringify(weekly));
  assert.ok(weekly.every((row) => /^lun /.test(row[0])), JSON.stringify(weekly));
  await page.context().close();
});

test('a list that cannot be read leaves its panel with "Todos" and reports the error; the others are built', async () => {
  query(data, 'ALTER TABLE qmv_jobs RENAME TO qmv_jobs_away');
  try {
    const page = await openReports('zoe');
    assert.equal(await panel(page, 'Jobs').locator('input').count(), 1, 'only "Todos"');
    await box(page, 'Users', 'ana').waitFor({ state: 'attached' });
    await box(page, 'ObjTypes', 'batch').waitFor({ state: 'attached' });
    assert.match(run.server.output(), /log_user_activity qmk_usage_stats2::CreateAppView/);
    await page.context().close();
  } finally {
    query(data, 'ALTER TABLE qmv_jobs_away RENAME TO qmv_jobs');
  }
});

test('a user who is not an administrator gets no report builder', async () => {
  const page = await openScreen(run, 'ana', 'ana-pass-1', { path: '/reports2', ready: 'qmk_header' });
  await page.waitForTimeout(500);
  assert.equal(await named(page, 'report_toolbar').count(), 0);
  await page.context().close();
});
