// The dashboard's in-process panel: the batches the servers are processing (41 at most),
// each with its operations and elements bars (done of total, the newest counts) and its five
// latest processing events (oldest on top, each once), refreshed every second while the panel is shown and no longer once another option
// is.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { assertScreen, saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, useProgram } from './qmv-helpers.mjs';
import { PASSWORD, chooseOption, dashboardData, openDashboard } from './dashboard-helpers.mjs';

const data = makeDataFolder();

const run = useProgram(test, data, {
  // No session-table timer in the page, so the requests counted below are the panel's.
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD, VARN_SESSION_TIMER_MS: '600000' },
  setUp: () => {
    dashboardData(data, 'users', PASSWORD);
    dashboardData(data, 'rows', 'INP', 'in_process', '45');
    // Six events for INP001, newest last; one of them without counts.
    const events = [['1-10;5-100', 'Inicio'], ['3-10;25-100', 'Paso dos'], ['Sin contadores', 'Aviso'],
      ['5-10;50-100', 'Paso cuatro'], ['7-10;75-100', 'Paso cinco'], ['9-10;90-100', 'Paso seis']];
    events.forEach(([item, description], index) =>
      dashboardData(data, 'monitor', 'INP001', item, description, String(600 - index * 60)));
    // INP002: one event whose item has no ";"; INP003: none.
    dashboardData(data, 'monitor', 'INP002', '4-10', 'Sin punto y coma', '30');
  },
});

function batchTable(page, index) {
  return named(page, 'dashboard_content').locator('[data-name="dashboard_progress"]').nth(index);
}

async function tableState(table) {
  return table.evaluate((element) => {
    const bar = (name) => {
      const inner = element.querySelector(`[data-name="${name}"] .progress-bar`);
      return { now: inner.getAttribute('aria-valuenow'), max: inner.getAttribute('aria-valuemax'),
        width: inner.style.width };
    };
    const label = (name) => element.querySelector(`[data-name="${name}"]`).textContent.trim();
    return {
      operations: { label: label('dashboard_progress_operations_label'), ...bar('dashboard_progress_operations') },
      elements: { label: label('dashboard_progress_elements_label'), ...bar('dashboard_progress_elements') },
      events: [...element.querySelectorAll('tr.info')].map((row) => row.querySelector('[data-name="dashboard_event"]')
        .textContent.replace(/^\d+ /, '')),
      times: [...element.querySelectorAll('tr.info')].map((row) => row.cells[0].textContent),
    };
  });
}

async function openInProcess(viewport) {
  const page = await openDashboard(run, 'operador', viewport);
  await chooseOption(page, 'in_process', { waitFor: 'dashboard_progress' });
  return page;
}

test('each batch in process shows its bars and its five latest events, oldest on top', async () => {
  for (const viewport of [{ width: 1280, height: 720 }, { width: 1920, height: 1080 }]) {
    const page = await openInProcess(viewport);
    assert.equal(await named(page, 'dashboard_content').locator('[data-name="dashboard_progress"]').count(), 41);
    const first = await tableState(batchTable(page, 0));
    // The bars and labels show the newest event that has counts, as done of total.
    assert.deepEqual(first.operations, { label: 'Operaciones - 9-10', now: '9', max: '10', width: '90%' });
    assert.deepEqual(first.elements, { label: 'Elementos - 90-100', now: '90', max: '100', width: '90%' });
    assert.deepEqual(first.events, ['Paso dos', 'Aviso', 'Paso cuatro', 'Paso cinco', 'Paso seis']);
    for (const time of first.times) assert.match(time, /^\d{4}\/\d{2}\/\d{2} \d{2}:\d{2}:\d{2}$/);
    assert.deepEqual([...first.times].sort(), first.times);
    // An item without ";" adds its row and leaves the bars and labels as they were.
    const second = await tableState(batchTable(page, 1));
    assert.deepEqual(second.events, ['Sin punto y coma']);
    assert.equal(second.operations.label, 'Operaciones');
    assert.equal(second.operations.now, '0');
    // No events: both bars full.
    const third = await tableState(batchTable(page, 2));
    assert.deepEqual(third.events, []);
    assert.equal(third.operations.width, '100%');
    assert.equal(third.elements.width, '100%');
    const text = await named(page, 'dashboard_content').locator('[data-name="dashboard_inprocess_text"]').first()
      .textContent();
    assert.match(text, /^INP001Trabajo:Facturas, Último editor: yo \(.+\)Propietario: yo0 doc\(s\) de 0 doc\(s\) necesitan procesado$/);
    await saveScreenshot(page, 'dashboard-inprocess');
    await assertScreen(page, { header: named(page, 'qmk_header'), options: named(page, 'dashboard_options_area'),
      content: named(page, 'dashboard_content_area') });
    await page.context().close();
  }
});

test('a new event shows within a second, and polling ends once another option is shown', async () => {
  const page = await openInProcess();
  dashboardData(data, 'monitor', 'INP003', '2-4;1-2', 'Recién llegado', '0');
  await page.waitForFunction(() => {
    const table = document.querySelectorAll('[data-name="dashboard_progress"]')[2];
    return table.querySelectorAll('tr.info').length === 1;
  }, null, { timeout: 5000 });
  const third = await tableState(batchTable(page, 2));
  assert.deepEqual(third.events, ['Recién llegado']);
  assert.equal(third.operations.label, 'Operaciones - 2-4');
  assert.equal(third.elements.now, '1');

  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  await page.waitForTimeout(2500);
  assert.ok(requests.length >= 1, 'the panel polls while it is shown');
  // Read again at every poll, each event is still shown once.
  assert.deepEqual((await tableState(batchTable(page, 2))).events, ['Recién llegado']);
  assert.deepEqual((await tableState(batchTable(page, 0))).events,
    ['Paso dos', 'Aviso', 'Paso cuatro', 'Paso cinco', 'Paso seis']);
  await chooseOption(page, 'for_correction', { waitFor: 'dashboard_options' });
  await page.waitForTimeout(500);
  requests.length = 0;
  await page.waitForTimeout(2500);
  assert.deepEqual(requests, []);
  await page.context().close();
});

test('the panel is remembered as "for_process" and opens with the dashboard', async () => {
  const page = await openInProcess();
  await page.context().close();
  assert.deepEqual(query(data, "SELECT p.value FROM qmv_user_params p JOIN qmv_users u ON u.id = p.usr_id " +
    "WHERE u.name = 'operador' AND p.property = 'dashboard_current_option'"), [['for_process']]);
  const again = await openDashboard(run, 'operador');
  await named(again, 'dashboard_options').locator('tr.success [data-name="dashboard_option_in_process"]').waitFor();
  await named(again, 'dashboard_progress').first().waitFor();
  await again.context().close();
});
