// The dialogs of the dashboard's batch rows: the batch preview (the document grid beside the
// canvas, a batch without a folder refused) and the batch statistics
// (the pie of the documents by state, the table of operations with their totals).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { shownPage } from './verify-workspace-helpers.mjs';
import { assertScreen, saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, useProgram } from './qmv-helpers.mjs';
import { PASSWORD, chooseOption, dashboardData, openDashboard, titles } from './dashboard-helpers.mjs';

const data = makeDataFolder();

const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    dashboardData(data, 'users', PASSWORD);
    dashboardData(data, 'batches', 'LOTE', 'processed', '4');
    dashboardData(data, 'state', 'LOTE002', 'user_indexed');
    dashboardData(data, 'activity', 'LOTE001', 'UserOpenBatch', '120');
    dashboardData(data, 'activity', 'LOTE001', 'BatchProcessed', '30');
    dashboardData(data, 'unfold', 'LOTE004');
  },
});

function rowOf(page, batch) {
  return titles(page).filter({ hasText: new RegExp(`^\\s*${batch}\\s*$`) }).locator('xpath=ancestor::tr[1]');
}

async function openIndexingList(viewport) {
  const page = await openDashboard(run, 'operador', viewport);
  await chooseOption(page, 'for_correction');
  await titles(page).first().waitFor();
  return page;
}

// The slices and the labels the chart glue drew, once the pie is drawn.
async function pieState(page) {
  await page.waitForFunction(() => {
    const canvas = document.querySelector('[data-name="batchstats_pie"] canvas');
    const chart = canvas && Chart.getChart(canvas);
    return chart && chart.webuiLabels;
  });
  return named(page, 'batchstats_pie').locator('canvas').evaluate((canvas) => {
    const chart = Chart.getChart(canvas);
    return {
      labels: chart.data.labels,
      data: chart.data.datasets.length ? chart.data.datasets[0].data : [],
      colours: chart.getDatasetMeta(0).data.map((arc) => arc.options.backgroundColor),
      drawn: chart.webuiLabels,
    };
  });
}

async function tableRows(page) {
  return named(page, 'batchstats_table').locator('tr').evaluateAll((rows) => rows.map((row) => ({
    cells: [...row.querySelectorAll('td, th')].map((cell) => cell.textContent.trim()),
    style: row.className,
  })));
}

test('the statistics show the documents by state as a pie and the operations with their totals', async () => {
  for (const viewport of [{ width: 1280, height: 720 }, { width: 1920, height: 1080 }]) {
    const page = await openIndexingList(viewport);
    await rowOf(page, 'LOTE001').locator('[data-name="dashboard_batch_stats"]').click();
    await page.locator('.modal-title', { hasText: 'Estado de los documentos del lote' }).waitFor();
    const pie = await pieState(page);
    assert.deepEqual(pie.labels, ['[2]manual_index']);
    assert.deepEqual(pie.data, [2]);
    assert.equal(pie.colours[0], 'rgb(255,0,0)');
    assert.deepEqual(pie.drawn, ['[2]manual_index: 100%']);
    await saveScreenshot(page, 'dashboard-stats-pie');
    // A dialog of 700 pixels: its regions need not fill the window.
    await assertScreen(page, { pie: named(page, 'batchstats_pie'), buttons: named(page, 'batchstats_ok') },
      { minCoverage: 0 });

    await named(page, 'batchstats_operations').click();
    await named(page, 'batchstats_table').waitFor();
    assert.deepEqual(await tableRows(page), [
      { cells: ['Operación', 'Elementos', 'Minutos'], style: '' },
      { cells: ['BatchProcessed', '1', '0.50'], style: 'info' },
      { cells: ['UserOpenBatch', '1', '2.00'], style: 'warning' },
      { cells: ['Totales usuario', '1', '2.00'], style: 'warning' },
      { cells: ['Totales sistema', '1', '0.50'], style: 'info' },
      { cells: ['Totales', '2', '2.50'], style: 'success' },
    ]);
    await saveScreenshot(page, 'dashboard-stats-operations');
    // Back to the states: the chart replaces the table.
    await named(page, 'batchstats_states').click();
    await pieState(page);
    assert.equal(await named(page, 'batchstats_table').count(), 0);
    await named(page, 'batchstats_ok').click();
    await named(page, 'batchstats_pie').waitFor({ state: 'detached' });
    await page.context().close();
  }
});

test('a batch whose documents are all indexed by a user is one green slice; Enter closes', async () => {
  const page = await openIndexingList();
  await rowOf(page, 'LOTE002').locator('[data-name="dashboard_batch_stats"]').click();
  const pie = await pieState(page);
  assert.deepEqual(pie.drawn, ['[2]user_indexed: 100%']);
  assert.equal(pie.colours[0], 'rgb(0,255,0)');
  await named(page, 'batchstats_operations').click();
  await named(page, 'batchstats_table').locator('tr', { hasText: /^\s*Totales\s/ }).last().waitFor();
  // No operations: only the header and the three totals, all zero.
  const rows = await tableRows(page);
  assert.deepEqual(rows.slice(1).map((row) => row.cells), [
    ['Totales usuario', '0', '0.00'], ['Totales sistema', '0', '0.00'], ['Totales', '0', '0.00'],
  ]);
  // Enter pressed on the body (on its table).
  await named(page, 'batchstats_table').evaluate((table) => table.dispatchEvent(
    new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })));
  await named(page, 'batchstats_table').waitFor({ state: 'detached' });
  await page.context().close();
});

function gridRow(page, number) {
  return named(page, 'batchpreview_grid').locator('[data-r]', { has: page.locator(`[data-c="1"]:text-is("${number}")`) });
}

function batchFiles(batch) {
  const found = [];
  const walk = (folder) => {
    for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
      const full = path.join(folder, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (entry.name.startsWith(batch) || full.includes(`${path.sep}${batch}${path.sep}`))
        found.push(`${full} ${fs.statSync(full).mtimeMs} ${fs.statSync(full).size}`);
    }
  };
  walk(data.folder);
  return found.sort();
}

test('the preview shows the batch\'s documents beside the canvas and changes nothing', async () => {
  const before = batchFiles('LOTE003');
  assert.ok(before.length > 0, 'the batch has files');
  const locks = query(data, 'SELECT COUNT(*) FROM qmv_batch_locks');
  for (const viewport of [{ width: 1280, height: 720 }, { width: 1920, height: 1080 }]) {
    const page = await openIndexingList(viewport);
    await rowOf(page, 'LOTE003').locator('[data-name="dashboard_batch_preview"]').click();
    await page.locator('.modal-title', { hasText: 'Previsualizar lote' }).waitFor();
    await saveScreenshot(page, 'dashboard-preview-open');
    // The batch's documents in the grid.
    await gridRow(page, '0002').waitFor();
    assert.deepEqual(await named(page, 'batchpreview_grid').locator('[data-r] [data-c="1"]').allTextContents(),
      ['0001', '0002']);
    // A click on a document (also beside its cells) shows its first page on the canvas.
    await gridRow(page, '0002').click();
    const second = await shownPage(page, '.modal');
    assert.ok(second.guid && second.src, JSON.stringify(second));
    await gridRow(page, '0001').click();
    await page.waitForFunction((before) =>
      document.querySelector('.modal [data-name="qmk_imagew_canvas"]')?.getAttribute('data-page') !== before, second.guid);
    const first = await shownPage(page, '.modal');
    assert.notEqual(first.guid, second.guid);
    await saveScreenshot(page, 'dashboard-preview');
    const grid = await named(page, 'batchpreview_grid').boundingBox();
    const canvas = await page.locator('.modal [data-name="qmk_imagew_canvas"]').boundingBox();
    const body = await named(page, 'batchpreview_grid')
      .locator('xpath=ancestor::div[contains(concat(" ", @class, " "), " modal-body ")][1]').boundingBox();
    // The grid takes about 70 % of the body's width at first, the canvas the rest.
    assert.ok(Math.abs(grid.width / body.width - 0.7) < 0.05, `grid ${grid.width} of ${body.width}`);
    assert.ok(canvas.x >= grid.x + grid.width - 1 && canvas.height > 100, JSON.stringify(canvas));
    await assertScreen(page, { grid: named(page, 'batchpreview_grid'), ok: named(page, 'batchpreview_ok'),
      cancel: named(page, 'batchpreview_cancel') }, { minCoverage: 0 });
    await named(page, viewport.width === 1280 ? 'batchpreview_cancel' : 'batchpreview_ok').click();
    await named(page, 'batchpreview_grid').waitFor({ state: 'detached' });
    await page.context().close();
  }
  assert.deepEqual(batchFiles('LOTE003'), before, 'the batch\'s files are as they were');
  assert.deepEqual(query(data, 'SELECT COUNT(*) FROM qmv_batch_locks'), locks, 'nothing checked out');
});

test('a batch whose folder is gone is refused with a message', async () => {
  const page = await openIndexingList();
  await rowOf(page, 'LOTE004').locator('[data-name="dashboard_batch_preview"]').click();
  await page.getByText('No se puede abrir el lote').waitFor();
  assert.equal(await named(page, 'batchpreview_grid').count(), 0);
  await page.locator('.modal button', { hasText: /^\s*(Ok|OK|Aceptar)\s*$/ }).click();
  await page.getByText('No se puede abrir el lote').waitFor({ state: 'detached' });
  // The progress dialog went with the load.
  assert.equal(await page.locator('.modal:visible').count(), 0);
  await page.context().close();
});
