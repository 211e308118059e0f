// The dashboard as it reads at 1280×720 and 1920×1080 in a Spanish session: each panel of the
// option list and the dialogs of its batch rows (the preview, the statistics) and of a new
// batch's name, with no text cut, every column header and button in reach inside its own
// pane, every button of a dialog in sight, and its texts in Spanish.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, useProgram } from './qmv-helpers.mjs';
import { PASSWORD, chooseOption, dashboardData, openDashboard, titles } from './dashboard-helpers.mjs';
import { collectLooks } from './screen-looks.mjs';

const data = makeDataFolder();
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    dashboardData(data, 'users', PASSWORD);
    // One of the three to configure; the first one typed, so that its type's notes are listed.
    dashboardData(data, 'batches', 'LOTE', 'processed', '3', '1', '1');
    dashboardData(data, 'typenotes', '1');
    dashboardData(data, 'notes', 'LOTE001', '3');
    dashboardData(data, 'activity', 'LOTE001', 'UserOpenBatch', '120');
    dashboardData(data, 'batches', 'CLAS', 'pre_class', '2');
    dashboardData(data, 'batches', 'PROC', 'created', '2');
    dashboardData(data, 'rows', 'ESPERA', 'ready_to_export', '1');
    dashboardData(data, 'rows', 'FALLO', 'export_error_status', '1', 'Norte');
    dashboardData(data, 'rows', 'INP', 'in_process', '2');
    dashboardData(data, 'monitor', 'INP001', '1-10;5-100', 'Inicio', '60');
    dashboardData(data, 'nameable');
  },
});

// Each option of the list and what tells its panel is drawn.
const PANELS = [
  { option: 'create_batches', ready: 'dashboard_create_job' },
  { option: 'in_process', ready: 'dashboard_progress' },
  { option: 'pending_notes', ready: 'dashboard_notes_header' },
  { option: 'for_export', ready: 'dashboard_export_text' },
  { option: 'for_pre_class', ready: 'dashboard_search' },
  { option: 'for_config', ready: 'dashboard_search' },
  { option: 'for_correction', ready: 'dashboard_search' },
  { option: 'for_process', ready: 'dashboard_search' },
];

const dialogOf = (page, title) =>
  page.locator('.modal-content', { has: page.locator(`.modal-title:text-is("${title}")`) });

function rowOf(page, batch) {
  return titles(page).filter({ hasText: new RegExp(`^\\s*${batch}\\s*$`) }).locator('xpath=ancestor::tr[1]');
}

test('each panel of the dashboard reads whole, in Spanish', async () => {
  const page = await openDashboard(run, 'editora');
  assert.equal((await named(page, 'qmk_dashboard_refresh').innerText()).trim(), 'Refrescar');
  const look = collectLooks(page);
  await named(page, 'dashboard_option_helpview').click();
  await named(page, 'dashboard_help_greeting').waitFor();
  await look.check('dashboard-looks-help');
  for (const { option, ready } of PANELS) {
    await chooseOption(page, option, { waitFor: ready });
    await look.check(`dashboard-looks-${option}`);
  }
  look.done();
  await page.context().close();
});

test('the dialogs of a batch row and of a new batch\'s name fit the window and read whole', async () => {
  const page = await openDashboard(run, 'editora');
  await chooseOption(page, 'for_correction');
  const look = collectLooks(page);

  await rowOf(page, 'LOTE001').locator('[data-name="dashboard_batch_preview"]').click();
  const preview = dialogOf(page, 'Previsualizar lote');
  await named(page, 'batchpreview_grid').locator('[data-r]').first().waitFor();
  // Nothing on the canvas until a document is chosen: no waiting marks, no empty boxes.
  const canvas = preview.locator('[data-name="qmk_imagew_canvas"]');
  assert.equal(await canvas.evaluate((element) => getComputedStyle(element).visibility), 'hidden');
  await look.dialog('dashboard-looks-preview-empty', preview);
  await named(page, 'batchpreview_grid').locator('[data-r]').first().click();
  await page.waitForFunction(() => document.querySelector('.modal [data-name="qmk_imagew_canvas"]')?.getAttribute('data-page'));
  assert.equal(await canvas.evaluate((element) => getComputedStyle(element).visibility), 'visible');
  await look.dialog('dashboard-looks-preview', preview, named(page, 'batchpreview_cancel'));

  await rowOf(page, 'LOTE001').locator('[data-name="dashboard_batch_stats"]').click();
  const stats = dialogOf(page, 'Estado de los documentos del lote');
  await named(page, 'batchstats_pie').waitFor();
  await look.dialog('dashboard-looks-stats', stats);
  await named(page, 'batchstats_operations').click();
  await named(page, 'batchstats_table').waitFor();
  // Each row one line high, as the header: not stretched over the view's 400 pixels.
  const heights = await named(page, 'batchstats_table').locator('tr').evaluateAll((rows) =>
    rows.map((row) => row.getBoundingClientRect().height));
  assert.ok(heights.every((height) => height < heights[0] * 1.5), `row heights ${heights.join(', ')}`);
  await look.dialog('dashboard-looks-stats-operations', stats, named(page, 'batchstats_ok'));

  await chooseOption(page, 'create_batches', { waitFor: 'dashboard_create_job' });
  await named(page, 'dashboard_create_job').filter({ hasText: '"Facturas"' }).click();
  const name = dialogOf(page, 'Nombre para el nuevo lote');
  await name.waitFor();
  await look.dialog('dashboard-looks-batchname', name, named(page, 'batchname_cancel'));
  look.done();
  await page.context().close();
});
