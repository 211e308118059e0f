// The dashboard of varn_qmv ("/Dashboard"): the option list with its counters for each kind
// of user, the remembered option, Refresh, and the batch lists: paging by 40, the filter, a
// locked batch, the refusal to configure for a non-editor and opening a batch in its screen;
// the create panel with the name dialog.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { assertScreen, saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, useProgram } from './qmv-helpers.mjs';
import * as dash from './dashboard-helpers.mjs';
import { PASSWORD, chooseOption, counter, search, titles } from './dashboard-helpers.mjs';

const data = makeDataFolder();
const dashboardData = (...args) => dash.dashboardData(data, ...args);

const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    dashboardData('users', PASSWORD);
    dashboardData('batches', 'LOTE', 'processed', '95');
    dashboardData('batches', 'CLAS', 'pre_class', '40');
    dashboardData('batches', 'CONF', 'processed', '2', '1');
    dashboardData('batches', 'SALIDA', 'ready_to_export', '3');
    dashboardData('lock', 'CLAS001');
    dashboardData('nameable');
    dashboardData('notes', 'LOTE001', '250');
  },
});

const openDashboard = (user, viewport) => dash.openDashboard(run, user, viewport);

async function optionKeys(page) {
  const names = await named(page, 'dashboard_options').locator('[data-name^="dashboard_option_"]')
    .evaluateAll((elements) => elements.map((element) => element.getAttribute('data-name')));
  return names.map((name) => name.replace('dashboard_option_', ''));
}

test('each kind of user gets the rows and counters of its work', async () => {
  const cases = [
    { user: 'operador', rows: ['helpview', 'create_batches', 'for_pre_class', 'for_process', 'in_process', 'for_config',
      'for_correction', 'for_export'] },
    { user: 'editora', rows: ['helpview', 'create_batches', 'for_pre_class', 'for_process', 'in_process',
      'pending_notes', 'for_config', 'for_correction', 'for_export'] },
    { user: 'lector', rows: ['helpview', 'for_process', 'in_process', 'for_config', 'for_correction', 'for_export'] },
  ];
  for (const c of cases) {
    const page = await openDashboard(c.user);
    assert.deepEqual(await optionKeys(page), c.rows, c.user);
    if (c.user !== 'lector') {
      assert.equal(await counter(page, 'create_batches'), '1');
      assert.equal(await counter(page, 'for_pre_class'), '40');
      assert.equal(await counter(page, 'for_config'), '2');
    } else {
      assert.equal(await counter(page, 'for_config'), '0');
    }
    assert.equal(await counter(page, 'for_correction'), '97');
    assert.equal(await counter(page, 'for_export'), '3');
    assert.equal(await counter(page, 'for_process'), '0');
    // Every pending note counts, not only the ones the notes panel shows.
    if (c.user === 'editora') assert.equal(await counter(page, 'pending_notes'), '250');
    // With nothing remembered the welcome row's panel opens.
    await named(page, 'dashboard_help_greeting').waitFor();
    assert.equal((await named(page, 'dashboard_option_helpview').textContent()).trim(), 'Bienvenido a Varnex');
    assert.equal(await named(page, 'qmk_dashboard_refresh').getAttribute('title'), 'Refrescar pizarra');
    await page.context().close();
  }
});

test('the screen fills the window at each size', async () => {
  for (const viewport of [{ width: 1280, height: 720 }, { width: 1920, height: 1080 }]) {
    const page = await openDashboard('operador', viewport);
    await chooseOption(page, 'for_correction');
    await saveScreenshot(page, 'dashboard-lists');
    await assertScreen(page, {
      header: named(page, 'qmk_header'),
      options: named(page, 'dashboard_options_area'),
      content: named(page, 'dashboard_content_area'),
    }, { minCoverage: 0.85 });
    await page.context().close();
  }
});

test('95 batches come 40 at a time, and exactly 40 end with a link that adds nothing', async () => {
  const page = await openDashboard('operador');
  await chooseOption(page, 'for_correction');
  const more = named(page, 'dashboard_more');
  assert.equal(await titles(page).count(), 40);
  assert.equal((await more.textContent()).trim(), 'Ver más... (Visualizando 40/97)');
  await more.click();
  await page.getByText('Ver más... (Visualizando 80/97)').waitFor();
  assert.equal(await titles(page).count(), 80);
  await more.click();
  await page.waitForFunction(() => !document.querySelector('[data-name="dashboard_more"]'));
  assert.equal(await titles(page).count(), 97);
  const names = (await titles(page).allTextContents()).map((text) => text.trim());
  assert.equal(new Set(names).size, 97, 'no batch twice');

  await chooseOption(page, 'for_pre_class');
  assert.equal(await titles(page).count(), 40);
  assert.equal((await more.textContent()).trim(), 'Ver más... (Visualizando 40/40)');
  await more.click();
  await page.waitForFunction(() => !document.querySelector('[data-name="dashboard_more"]'));
  assert.equal(await titles(page).count(), 40);
  await page.context().close();
});

test('the filter keeps the names that contain it, whatever their case', async () => {
  const page = await openDashboard('operador');
  await chooseOption(page, 'for_correction');
  await search(page, 'Lote09');
  await page.waitForFunction(() => document.querySelectorAll('[data-name="dashboard_batch_title"]').length === 6);
  assert.deepEqual((await titles(page).allTextContents()).map((text) => text.trim()),
    ['LOTE090', 'LOTE091', 'LOTE092', 'LOTE093', 'LOTE094', 'LOTE095']);
  assert.equal(await named(page, 'dashboard_search').inputValue(), 'lote09');
  await search(page, '');
  await page.waitForFunction(() => document.querySelectorAll('[data-name="dashboard_batch_title"]').length === 40);
  await page.context().close();
});

test('a batch held by a process is red, cannot be opened and offers no request', async () => {
  const page = await openDashboard('operador');
  await chooseOption(page, 'for_pre_class');
  const locked = titles(page).first();
  assert.equal((await locked.textContent()).trim(), 'CLAS001');
  const cell = locked.locator('xpath=ancestor::td[1]');
  assert.match(await cell.getAttribute('class'), /danger/);
  assert.equal(await cell.getAttribute('title'), 'Lote bloqueado por otro usuario o proceso');
  assert.equal(await named(page, 'dashboard_batch_request').count(), 0);
  await locked.click({ force: true });
  // Give a wrongly bound action the time to open its screen.
  await page.waitForTimeout(1500);
  assert.equal(await titles(page).count(), 40, 'still the list');
  assert.equal(await named(page, 'qmk_indexview_title').count(), 0);
  await page.context().close();
});

test('the remembered option opens again at the next sign-in', async () => {
  const page = await openDashboard('lector');
  await chooseOption(page, 'for_correction');
  assert.match(await named(page, 'dashboard_options').locator('tr.success').textContent(), /Lote\(s\) para indexar/);
  await page.context().close();
  // A new sign-in opens the same list.
  const again = await openDashboard('lector');
  await named(again, 'dashboard_search').waitFor();
  assert.equal(await titles(again).count(), 40);
  await again.context().close();
});

test('Refresh builds the screen anew', async () => {
  const page = await openDashboard('lector');
  await chooseOption(page, 'for_correction');
  await search(page, 'zz');
  await page.waitForFunction(() => document.querySelectorAll('[data-name="dashboard_batch_title"]').length === 0);
  await named(page, 'qmk_dashboard_refresh').click();
  await page.waitForFunction(() => {
    const box = document.querySelector('[data-name="dashboard_search"]');
    return box && document.querySelectorAll('[data-name="dashboard_batch_title"]').length === 40;
  });
  await page.context().close();
});

test('a non-editor may not configure; an indexing batch opens in the workspace', async () => {
  const page = await openDashboard('operador');
  await chooseOption(page, 'for_config');
  await titles(page).first().click();
  await page.getByText('Su usuario no tiene permisos para configurar el lote').waitFor();
  await page.locator('.modal button', { hasText: /^\s*(Ok|OK|Aceptar)\s*$/ }).click();
  await chooseOption(page, 'for_correction');
  await titles(page).filter({ hasText: 'LOTE002' }).click();
  await named(page, 'qmk_indexview_title').waitFor({ timeout: 30000 });
  assert.match(await named(page, 'qmk_indexview_title').textContent(), /LOTE002/);
  await page.context().close();
});

test('a job that lets users name batches asks for a name that fits its pattern', async () => {
  const page = await openDashboard('operador');
  await named(page, 'dashboard_option_create_batches').click();
  await named(page, 'dashboard_create_job').filter({ hasText: '"Facturas"' }).click();
  const dialog = page.locator('.modal', { has: page.locator('.modal-title:text-is("Nombre para el nuevo lote")') });
  await dialog.waitFor();
  await saveScreenshot(page, 'dashboard-create-name');
  assert.equal((await named(page, 'batchname_help').textContent()).trim(), 'Mayúsculas, números, espacios o guión bajo');
  const edit = named(page, 'batchname_edit');
  const ok = named(page, 'batchname_ok');
  assert.ok(await ok.isDisabled(), 'OK is off at first');
  const cases = [
    { name: 'ABC 1', valid: true },
    { name: '_-A', valid: true },
    { name: '7', valid: true },
    { name: 'abc', valid: false },
    { name: ' ABC', valid: false },
  ];
  for (const c of cases) {
    // The whole name, then a key: the field is drawn again when its state changes, which
    // would drop keys typed meanwhile.
    await edit.fill(c.name);
    await edit.press('End');
    await page.waitForFunction(([valid]) => {
      const field = document.querySelector('[data-name="batchname_edit"]');
      return field && field.classList.contains(valid ? 'has-success' : 'has-error');
    }, [c.valid]);
    assert.equal(await ok.isDisabled(), !c.valid, c.name);
    assert.match(await named(page, 'batchname_help').getAttribute('class'), c.valid ? /label-success/ : /label-warning/);
  }
  await edit.fill('');
  await edit.press('End');
  await page.waitForFunction(() => document.querySelector('[data-name="batchname_ok"]').disabled);
  await named(page, 'batchname_cancel').click();
  await named(page, 'batchname_edit').waitFor({ state: 'detached' });
  assert.equal(await named(page, 'qmk_screen_title').count(), 0, 'still the dashboard');

  await named(page, 'dashboard_create_job').first().click();
  await named(page, 'batchname_edit').fill('NUEVO 1');
  await named(page, 'batchname_edit').press('End');
  await page.waitForFunction(() => !document.querySelector('[data-name="batchname_ok"]').disabled);
  await named(page, 'batchname_ok').click();
  await named(page, 'qmk_screen_title').filter({ hasText: "Creando lote 'NUEVO 1 " }).waitFor();
  await page.context().close();
});
