// The administrators' monitor of user activity ("/sysmonitor"), the system administration
// screen ("/administration") and the usage statistics ("/reports"), on a fixture activity log
// with known dates, and their refusal to users who are not administrators.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { WINDOW_SIZES, assertScreen, saveScreenshot } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, testData, useProgram } from './qmv-helpers.mjs';
import { named, openScreen } from './users-admin-helpers.mjs';

const data = makeDataFolder();
const ids = {};
const stationFile = path.join(data.env.VARN_DATA_DIR, 'varn_station.xml');

function writeStation() {
  mkdirSync(data.env.VARN_DATA_DIR, { recursive: true });
  writeFileSync(stationFile, `<?xml version="1.0"?>
<station id="test" name="test">
  <!-- the test's station -->
  <database engine="sqlite" path="varn.db"/>
  <globals>
    <param name="mail_footer" value="Saludos"/>
    <param name="api_token" value="TOK-SECRET-123"/>
    <param name="other" value="x"/>
  </globals>
</station>
`);
}

function sqlText(text) {
  return `'${String(text).replace(/'/g, "''")}'`;
}

function logRecord(user, date, activity, description, { code = 1, type = '', object = '' } = {}) {
  return `(${sqlText(date)}, ${sqlText(ids[user])}, ${sqlText(activity)}, ${sqlText(description)}, ${code}, 0.5, ` +
    `${sqlText(object)}, ${sqlText(type)})`;
}

function insertRecords(records) {
  query(data, 'INSERT INTO qmv_user_activity (logdate, id_usr, activity, Description, code, seconds, to_obj_id, ' +
    `to_obj_type) VALUES ${records.join(', ')}`);
}

function pad(n) {
  return String(n).padStart(2, '0');
}

function dbDate(date) {
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())} ` +
    `${pad(date.getHours())}:${pad(date.getMinutes())}:${pad(date.getSeconds())}`;
}

// The previous month's first and last day and this month's first, in local time.
const now = new Date();
const thisMonth = new Date(now.getFullYear(), now.getMonth(), 1);
const lastMonth = new Date(now.getFullYear(), now.getMonth() - 1, 1);
const lastMonthEnd = new Date(now.getFullYear(), now.getMonth(), 0, 23, 30, 0);

const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  prepare: () => writeStation(),
  setUp: () => {
    ids.admin = query(data, "SELECT id FROM qmv_users WHERE name = 'admin'")[0][0];
    for (const name of ['ana', 'bea']) ids[name] = testData(data, 'user', name, `${name}-pass-1`, 'operator');
    ids.zoe = testData(data, 'user', 'zoe', 'zoe-pass-1', 'admin');
    // 95 records of ana, one a minute, but five that share one second across the first
    // page's end (records 53 to 57, the 38th to 42nd newest).
    const records = [];
    for (let i = 0; i < 95; i += 1) {
      const minute = i >= 53 && i <= 57 ? 53 : i;
      const date = new Date(2026, 0, 10, 8, minute, 0);
      records.push(logRecord('ana', dbDate(date), i % 10 === 0 ? 'Note' : 'UserOpenBatch', `rec ${i}`,
        { code: [1, 2, 3, 4, 5, 6, 7][i % 7] }));
    }
    records.push(logRecord('bea', '2026-01-11 09:00:00', 'UserLogon', "O'Brien <b>called</b>", { code: 5 }));
    records.push(logRecord('bea', '2026-01-11 09:05:00', "O'Brien's note", 'plain', { code: 1 }));
    records.push(logRecord('bea', '2026-01-11 09:10:00', 'UserLogout', 'nothing', { code: 1 }));
    // The statistics: a week across two months (Monday 30 March to Sunday 5 April 2026) and a
    // record at midnight of the next day; the previous month with its last evening.
    records.push(logRecord('bea', '2026-03-30 10:00:00', 'Probe', '', { type: 'batch' }));
    records.push(logRecord('bea', '2026-04-02 23:59:59', 'Probe', '', { type: 'batch' }));
    records.push(logRecord('bea', '2026-04-03 00:00:00', 'Probe', '', { type: 'batch' }));
    records.push(logRecord('bea', '2026-04-01 12:00:00', 'Other', '', { type: 'job' }));
    records.push(logRecord('bea', dbDate(lastMonth), 'Late', '', { type: 'user' }));
    records.push(logRecord('bea', dbDate(lastMonthEnd), 'Late', '', { type: 'user' }));
    records.push(logRecord('bea', dbDate(thisMonth), 'Late', '', { type: 'user' }));
    insertRecords(records);
    query(data, "INSERT INTO qmv_params (property, value) VALUES ('md5salt', 'SALT-VALUE-9'), " +
      "('smtp_password', 'PW-SECRET-7'), ('qmv_mainurl', 'http://old.example'), ('mail_server', 'mx.example')");
  },
});

function activityCount(activity) {
  return Number(query(data, `SELECT COUNT(*) FROM qmv_user_activity WHERE activity = ${sqlText(activity)}`)[0][0]);
}

// The texts of column `column` of the drawn rows of a table view, by row number (read at once,
// so that a redraw cannot mix two windows).
async function columnByRow(page, table, column) {
  const pairs = await named(page, table).locator('[data-r]').evaluateAll((rows, c) => rows.map((row) => {
    const cell = row.querySelector(`[data-c="${c}"]`);
    return [Number(row.dataset.r), cell ? cell.textContent.trim() : null];
  }), column);
  return Object.fromEntries(pairs);
}

// At 1280x720 and 1920x1080: a screenshot, then the regions (`regionsAt(size)`) whole and apart.
async function checkAtBothSizes(page, name, regionsAt, options) {
  for (const size of [WINDOW_SIZES[0], WINDOW_SIZES[2]]) {
    await page.setViewportSize(size);
    await saveScreenshot(page, name);
    await assertScreen(page, regionsAt(size), options);
  }
  await page.setViewportSize(WINDOW_SIZES[0]);
}

async function drawnRowCount(page, table) {
  return named(page, table).locator('[data-r]').count();
}

async function waitForRow(page, table, row) {
  await named(page, table).locator(`[data-r="${row}"]`).waitFor({ timeout: 20000 });
}

// Scrolls a table view to `top` pixels, or to its end.
async function scrollTo(page, table, top) {
  await named(page, table).evaluate((element, to) => {
    element.scrollTop = to === 'end' ? element.scrollHeight : to;
  }, top);
}

test('the activity monitor pages 95 records by 40 without repeating or skipping any', async () => {
  const before = activityCount('ViewUserActivity');
  const page = await openScreen(run, 'admin', ADMIN_PASSWORD, { path: '/sysmonitor', ready: 'activity_table' });
  assert.equal(activityCount('ViewUserActivity'), before + 1, 'opening the screen is logged');
  const picker = named(page, 'activity_user');
  assert.equal(await picker.locator('option:checked').textContent(), 'admin', 'the picker starts on the own user');
  const names = (await picker.locator('option').allTextContents()).map((t) => t.trim());
  assert.deepEqual(names, ['admin', 'ana', 'bea', 'zoe'], 'every user but the system account');
  // The own activity comes first: the record of opening this screen.
  await waitForRow(page, 'activity_table', 0);
  assert.equal((await columnByRow(page, 'activity_table', 2))[0], 'ViewUserActivity');

  await picker.selectOption('ana');
  await named(page, 'activity_table').locator('[data-r="0"] [data-c="3"]', { hasText: 'rec 94' }).waitFor();
  const headers = (await named(page, 'activity_table').locator('.webui-tv-hcell').allTextContents()).map((t) => t.trim());
  assert.deepEqual(headers, ['Usuario', 'Fecha/Hora', 'Actividad', 'Descripción', 'Segundos', 'to_obj_type', 'to_obj_id']);
  assert.equal(await drawnRowCount(page, 'activity_table'), 40, 'the first page');
  const first = await columnByRow(page, 'activity_table', 1);
  assert.equal(first[0], '2026/01/10 09:34:00');
  assert.equal((await columnByRow(page, 'activity_table', 4))[0], '0.50');
  const icon = (row) => named(page, 'activity_table').locator(`[data-r="${row}"] [data-c="0"] img`).getAttribute('src');
  // rec 94 has code 4 (debug), rec 93 code 3 (error), rec 90 code 7 (information).
  assert.match(await icon(0), /icons\/24x24\/debug_information\.png$/);
  assert.match(await icon(1), /icons_o\/24x24\/error\.png$/);
  assert.match(await icon(4), /icons_o\/24x24\/information\.png$/);
  await checkAtBothSizes(page, 'sysmonitor', () => ({
    header: named(page, 'qmk_header'),
    toolbar: named(page, 'activity_toolbar'),
    list: named(page, 'activity_table'),
  }), { minCoverage: 0.85 });

  // Pages come as the list nears its end: 40, then 80, then all 95 rows long.
  const loadedRows = () => named(page, 'activity_table').evaluate((element) =>
    Math.round((element.scrollHeight - element.querySelector('.webui-tv-header').offsetHeight) / 26));
  const waitForLoaded = (rows) => page.waitForFunction((n) => {
    const element = document.querySelector('[data-name="activity_table"]');
    return Math.round((element.scrollHeight - element.querySelector('.webui-tv-header').offsetHeight) / 26) === n;
  }, rows, { timeout: 20000 });
  assert.equal(await loadedRows(), 40);
  await scrollTo(page, 'activity_table', 'end');
  await waitForLoaded(80);
  await scrollTo(page, 'activity_table', 'end');
  await waitForLoaded(95);
  await scrollTo(page, 'activity_table', 'end');
  await waitForRow(page, 'activity_table', 94);
  await page.waitForTimeout(1500);
  assert.equal(await loadedRows(), 95, 'nothing after the last');
  assert.equal(await named(page, 'activity_table').locator('[data-r="95"]').count(), 0);
  // Every row, read from the top down.
  const seen = new Map();
  for (const row of [0, 30, 60, 94]) {
    await scrollTo(page, 'activity_table', row * 26);
    await waitForRow(page, 'activity_table', row);
    for (const [r, text] of Object.entries(await columnByRow(page, 'activity_table', 3))) seen.set(Number(r), text);
  }
  assert.equal(seen.size, 95);
  // Every record once, newest first; the five of one second by their order of writing.
  const expected = new Map();
  for (let i = 0; i < 95; i += 1) expected.set(94 - i, `rec ${i}`);
  for (const [row, text] of seen) assert.equal(text, expected.get(row), `row ${row}: ${JSON.stringify([...seen])}`);
  assert.equal(new Set(seen.values()).size, seen.size);
  await page.context().close();
});

test('the search narrows to activity or description, a quote included, and an emptied box lists all', async () => {
  const page = await openScreen(run, 'admin', ADMIN_PASSWORD, { path: '/sysmonitor', ready: 'activity_table' });
  await named(page, 'activity_user').selectOption('bea');
  await named(page, 'activity_table').locator('[data-r="0"] [data-c="2"]', { hasText: 'Late' }).waitFor();
  const all = await drawnRowCount(page, 'activity_table');
  assert.equal(all, 10);
  const search = named(page, 'activity_search');
  await search.pressSequentially("o'BRIEN");
  await page.waitForFunction(() => document.querySelectorAll('[data-name="activity_table"] [data-r]').length === 2,
    null, { timeout: 20000 });
  const descriptions = Object.values(await columnByRow(page, 'activity_table', 3));
  assert.deepEqual(descriptions.sort(), ["O'Brien <b>called</b>", 'plain'], 'shown as plain text');
  assert.equal(await named(page, 'activity_table').locator('b').count(), 0);
  await search.fill('');
  await search.press('Backspace');
  await page.waitForFunction((n) => document.querySelectorAll('[data-name="activity_table"] [data-r]').length === n,
    all, { timeout: 20000 });
  // The refresh button reads the list again.
  insertRecords([logRecord('bea', '2027-01-01 00:00:00', 'UserLogon', 'fresh', { code: 5 })]);
  await named(page, 'activity_refresh').click();
  await named(page, 'activity_table').locator('[data-r="0"] [data-c="3"]', { hasText: 'fresh' }).waitFor();
  await page.context().close();
});

function systemParam(name) {
  const rows = query(data, `SELECT value FROM qmv_params WHERE property = ${sqlText(name)}`);
  return rows.length ? rows[0][0] : null;
}

function paramRow(page, name) {
  return named(page, `param_${name}`).locator('xpath=ancestor::tr[1]');
}

async function changeParam(page, name, value) {
  const editor = named(page, `param_${name}`);
  await editor.fill(value);
  await editor.press('Tab');
  await paramRow(page, name).and(page.locator('.warning')).waitFor({ timeout: 20000 });
}

test('administration lists both sections, hides the salt, masks secrets and filters by name or value', async () => {
  const page = await openScreen(run, 'admin', ADMIN_PASSWORD, { path: '/administration', ready: 'admin_table' });
  const html = await page.content();
  for (const secret of ['SALT-VALUE-9', 'PW-SECRET-7', 'TOK-SECRET-123']) assert.ok(!html.includes(secret), secret);
  assert.equal(await named(page, 'param_md5salt').count(), 0);
  assert.ok(await named(page, 'param_qmv_system_database_version').isDisabled());
  assert.equal(await named(page, 'param_mail_footer').inputValue(), 'Saludos');
  const texts = (await named(page, 'admin_table').locator('tr').allTextContents()).map((t) => t.trim());
  assert.deepEqual(texts.slice(0, 2), ['ElementoValor', 'System parameters (qmv_params)']);
  assert.ok(texts.includes('Global parameters'));
  await checkAtBothSizes(page, 'administration', () => ({
    header: named(page, 'qmk_header'),
    toolbar: named(page, 'admin_toolbar'),
    table: named(page, 'admin_scroll'),
  }), { fill: false });

  await named(page, 'admin_search').pressSequentially('MAIL');
  await named(page, 'param_qmv_mainurl').waitFor({ state: 'detached' });
  const shown = await page.locator('[data-name^="param_"]').evaluateAll((all) => all.map((e) => e.dataset.name));
  assert.deepEqual(shown, ['param_mail_server', 'param_mail_footer']);
  // A secret is found by its name, never by its value.
  await named(page, 'admin_search').fill('tok-secret');
  await named(page, 'admin_search').press('End');
  await named(page, 'param_mail_footer').waitFor({ state: 'detached' });
  assert.equal(await page.locator('[data-name^="param_"]').count(), 0);
  await named(page, 'admin_search').fill('');
  await named(page, 'admin_search').press('End');
  await named(page, 'param_qmv_mainurl').waitFor();
  await page.context().close();
});

test('a changed system or global parameter is stored, logged once and marked; two sessions keep both', async () => {
  const first = await openScreen(run, 'admin', ADMIN_PASSWORD, { path: '/administration', ready: 'admin_table' });
  const second = await openScreen(run, 'zoe', 'zoe-pass-1', { path: '/administration', ready: 'admin_table' });

  // Leaving a field unchanged does nothing.
  await named(first, 'param_qmv_mainurl').focus();
  await named(first, 'param_qmv_mainurl').press('Tab');
  await changeParam(first, 'qmv_mainurl', 'http://new.example');
  assert.equal(systemParam('qmv_mainurl'), 'http://new.example');
  const logged = query(data, "SELECT Description, code, to_obj_id, to_obj_type FROM qmv_user_activity " +
    "WHERE activity = 'qmv_param changed'");
  assert.deepEqual(logged, [['item qmv_mainurl set to (http://new.example), previous value (http://old.example)', '1',
    ids.admin, 'user']]);

  await changeParam(first, 'mail_footer', 'Adiós');
  await changeParam(second, 'other', 'y');
  const file = readFileSync(stationFile, 'utf8');
  assert.match(file, /<param name="mail_footer" value="Adiós"\s*\/>/);
  assert.match(file, /<param name="other" value="y"\s*\/>/);
  assert.match(file, /<!-- the test's station -->/);
  assert.equal(activityCount('SystemVariableChanged'), 2);

  // A secret is stored as typed and logged hidden.
  await changeParam(first, 'smtp_password', 'NEW-PW-1');
  assert.equal(systemParam('smtp_password'), 'NEW-PW-1');
  const hidden = query(data, "SELECT Description FROM qmv_user_activity WHERE activity = 'qmv_param changed' " +
    "AND Description LIKE 'item smtp_password%'");
  assert.deepEqual(hidden, [['item smtp_password set to ((hidden)), previous value ((hidden))']]);
  assert.ok(!(await first.content()).includes('NEW-PW-1'));
  await first.context().close();
  await second.context().close();
});

// Opens the events dialog, ticks exactly `keys` ("activity/type") and accepts.
async function chooseEvents(page, keys) {
  await named(page, 'stats_events').click();
  const table = named(page, 'stats_events_table');
  await table.waitFor();
  for (const row of await table.locator('tr').all()) {
    const cells = await row.locator('td').allTextContents();
    if (cells.length < 2) continue;
    const box = row.locator('input[type="checkbox"]');
    if (!(await box.count())) continue;
    const wanted = keys.includes(`${cells[0].trim()}/${cells[1].trim()}`);
    if ((await box.isChecked()) !== wanted) await box.click();
  }
  await named(page, 'stats_events_accept').click();
  await table.waitFor({ state: 'detached' });
}

async function chooseMenu(page, button, value) {
  await named(page, button).locator('.dropdown-toggle').click();
  await named(page, `${button}_${value}`).click();
}

async function statsRows(page) {
  return named(page, 'stats_table').locator('[data-r]').evaluateAll((rows) =>
    rows.map((row) => [...row.querySelectorAll('[data-c]')].map((cell) => cell.textContent.trim())));
}

// Waits until the statistics table shows `count` rows (a new run's table replaces the last).
function rowsShown(page, count) {
  return page.waitForFunction((n) => document.querySelectorAll('[data-name="stats_table"] [data-r]').length === n, count);
}

test('usage statistics count a week across two months whole, midnight on the next day, the last month whole', async () => {
  const page = await openScreen(run, 'admin', ADMIN_PASSWORD, { path: '/reports', ready: 'stats_toolbar' });
  await named(page, 'stats_generate').click();
  assert.equal(await named(page, 'stats_area').locator('*').count(), 0, 'no kind chosen: nothing');

  await chooseEvents(page, ['Probe/batch', 'Other/job']);
  // The kinds chosen before are ticked and marked.
  await named(page, 'stats_events').click();
  const marked = named(page, 'stats_events_table').locator('tr.success');
  await marked.nth(1).waitFor({ state: 'attached' });
  assert.equal(await marked.count(), 2);
  await named(page, 'stats_events_cancel').click();
  await named(page, 'stats_events_table').waitFor({ state: 'detached' });

  await chooseMenu(page, 'stats_scale', 2);
  // The chosen item is checked and disabled, the others enabled.
  const entry = (value) => named(page, `stats_scale_${value}`).locator('a');
  await entry(2).and(page.locator('[aria-disabled="true"]')).waitFor({ state: 'attached' });
  assert.equal((await entry(2).locator('.webui-check').textContent()).trim(), '✓');
  assert.equal(await entry(3).getAttribute('aria-disabled'), null);
  assert.equal((await entry(3).locator('.webui-check').textContent()).trim(), '');
  await named(page, 'stats_generate').click();
  await named(page, 'stats_chart').waitFor();
  await rowsShown(page, 1);
  const headers = (await named(page, 'stats_table').locator('.webui-tv-hcell').allTextContents()).map((t) => t.trim());
  assert.deepEqual(headers, ['', 'Other/job', 'Probe/batch']);
  assert.deepEqual(await statsRows(page), [['lun mar 30 2026', '1', '3']], 'one row, the whole week');
  // The chart is 600 px high: whole in a large window, scrolled to in a small one.
  await checkAtBothSizes(page, 'reports-week', (size) => ({
    header: named(page, 'qmk_header'),
    toolbar: named(page, 'stats_toolbar'),
    ...(size.height >= 1000 ? { chart: named(page, 'stats_chart') } : { area: named(page, 'stats_scroll') }),
  }), { fill: false });

  await chooseMenu(page, 'stats_scale', 3);
  await named(page, 'stats_refresh').click();
  await rowsShown(page, 4);
  assert.deepEqual(await statsRows(page), [
    ['lun mar 30 2026', '0', '1'],
    ['mié abr 1 2026', '1', '0'],
    ['jue abr 2 2026', '0', '1'],
    ['vie abr 3 2026', '0', '1'],
  ]);

  await chooseEvents(page, ['Late/user']);
  await chooseMenu(page, 'stats_period', 5);
  await named(page, 'stats_generate').click();
  await rowsShown(page, 2);
  const rows = await statsRows(page);
  assert.equal(rows.length, 2, JSON.stringify(rows));
  assert.deepEqual(rows.map((r) => r[1]), ['1', '1'], 'the first day and the last evening; not this month');
  await saveScreenshot(page, 'reports-last-month');
  await page.context().close();
});

test('a user who is not an administrator gets none of the three screens', async () => {
  for (const [screenPath, marker] of [['/sysmonitor', 'activity_table'], ['/administration', 'admin_table'],
    ['/reports', 'stats_toolbar']]) {
    const page = await openScreen(run, 'ana', 'ana-pass-1', { path: screenPath, ready: 'qmk_header' });
    await page.waitForTimeout(500);
    assert.equal(await named(page, marker).count(), 0, screenPath);
    await page.context().close();
  }
});

// The login page keeps the parameters it shows between pages: one changed through the system
// is on the very next page all the same.
test('an instance title changed on the administration screen titles the next login page', async () => {
  const loginTitle = async () => {
    const context = await run.browser.newContext({ locale: 'es-ES' });
    const page = await context.newPage();
    await page.goto(run.server.url);
    const title = (await named(page, 'qmk_login').locator('.card-header').textContent()).trim();
    await context.close();
    return title;
  };
  assert.match(await loginTitle(), /^Bienvenido a Varnex Enterprise( v\S+)?$/);
  const admin = await openScreen(run, 'admin', ADMIN_PASSWORD, { path: '/administration', ready: 'admin_table' });
  await changeParam(admin, 'qmv_instance_title', 'Oficina Norte');
  assert.match(await loginTitle(), /^Bienvenido a Oficina Norte( v\S+)?$/);
  await admin.context().close();
});
