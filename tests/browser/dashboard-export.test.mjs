// The dashboard's export panel: the batches at the export stage coloured by state with their
// links, at most 202 rows, and the export report: none, one, or a choice among several, in
// UTF-8 or UTF-16. A road test exports a batch with the real output server and shows its
// report.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { assertScreen, saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, useProgram } from './qmv-helpers.mjs';
import { buildPath, stopChild } from './test-server.mjs';
import { PASSWORD, chooseOption, dashboardData, openDashboard } from './dashboard-helpers.mjs';

const data = makeDataFolder();

const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    dashboardData(data, 'users', PASSWORD);
    dashboardData(data, 'rows', 'ESPERA', 'ready_to_export', '1');
    dashboardData(data, 'rows', 'HECHO', 'exported', '1');
    dashboardData(data, 'rows', 'FALLO', 'export_error_status', '1', 'Norte');
    // One time of last change for the three, so that their order is by name.
    query(data, 'UPDATE qmv_batches_status SET last_changes = (SELECT MIN(last_changes) FROM qmv_batches_status)');
  },
});

function rows(page) {
  return named(page, 'dashboard_content').locator('tr');
}

function rowOf(page, batch) {
  return named(page, 'dashboard_content').locator('tr', { hasText: batch });
}

async function openExport(viewport) {
  const page = await openDashboard(run, 'operador', viewport);
  await chooseOption(page, 'for_export', { waitFor: 'dashboard_export_text' });
  return page;
}

function writeReport(batch, name, bytes) {
  const folder = dashboardData(data, 'reportdir', batch).trim();
  mkdirSync(folder, { recursive: true });
  writeFileSync(path.join(folder, name), bytes);
}

function utf16(text) {
  return Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, 'utf16le')]);
}

function utf8(text) {
  return Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(text, 'utf8')]);
}

async function reportText(page) {
  const dialog = page.locator('.modal', { hasText: 'Informe de salida' });
  await dialog.waitFor();
  const text = await dialog.locator('textarea').inputValue();
  await dialog.getByRole('button', { name: 'Cerrar' }).click();
  await dialog.waitFor({ state: 'detached' });
  return text;
}

test('each state has its icon, colour and report link', async () => {
  for (const viewport of [{ width: 1280, height: 720 }, { width: 1920, height: 1080 }]) {
    const page = await openExport(viewport);
    const states = await rows(page).evaluateAll((list) => list.map((row) => ({
      text: row.querySelector('[data-name="dashboard_export_text"] h4').textContent,
      style: row.className,
      icon: row.querySelector('[data-name="dashboard_export_state"] img').getAttribute('src'),
      report: row.querySelector('[data-name="dashboard_export_report"]').textContent.trim(),
      disabled: row.querySelector('[data-name="dashboard_export_report"]').matches('[aria-disabled="true"]'),
    })));
    // In the core's order: by the time of the last change, then by name.
    assert.deepEqual(states, [
      { text: 'ESPERA001', style: 'warning', icon: 'qmv/icons_o/32x32/hourglass.png',
        report: 'El lote esta pendiente de expotación', disabled: true },
      { text: 'FALLO001', style: 'danger', icon: 'qmv/icons_o/32x32/error.png',
        report: 'Ver informe de salida', disabled: false },
      { text: 'HECHO001', style: 'success', icon: 'qmv/icons_o/32x32/box_software.png',
        report: 'Ver informe de salida', disabled: false },
    ]);
    // Without an entity the job is followed by the last editor at once; with one, by the entity.
    const without = await rowOf(page, 'HECHO001').locator('[data-name="dashboard_export_text"] h5').first().textContent();
    assert.match(without, /^Trabajo:Facturas, Último editor: yo \(.+\)$/);
    const withEntity = await rowOf(page, 'FALLO001').locator('[data-name="dashboard_export_text"] h5').first()
      .textContent();
    assert.match(withEntity, /^Trabajo:Facturas, Entidad: Norte, Último editor: yo \(.+\)$/);
    assert.equal(await rowOf(page, 'HECHO001').locator('[data-name="dashboard_batch_preview"]').count(), 1);
    assert.equal(await rowOf(page, 'HECHO001').locator('[data-name="dashboard_batch_stats"]').count(), 1);
    await saveScreenshot(page, 'dashboard-export');
    await assertScreen(page, { header: named(page, 'qmk_header'), options: named(page, 'dashboard_options_area'),
      content: named(page, 'dashboard_content_area') });
    await page.context().close();
  }
});

test('the report: none, one shown at once, a choice among two, in UTF-16 and UTF-8', async () => {
  const page = await openExport();
  const link = rowOf(page, 'HECHO001').locator('[data-name="dashboard_export_report"]');
  await link.click();
  const none = page.locator('.modal', { hasText: 'No hay informe de salida' });
  await none.waitFor();
  assert.equal((await none.locator('.modal-title').textContent()).trim(), 'Acción');
  await none.getByRole('button', { name: 'Aceptar' }).click();
  await none.waitFor({ state: 'detached' });

  writeReport('HECHO001', '20261227_100000_Report.xml', utf16('<report batch="HECHO001">\r\nExportación ñandú 16\r\n</report>'));
  await link.click();
  assert.match(await reportText(page), /Exportación ñandú 16/);

  writeReport('HECHO001', '20261227_110000_Report.xml', utf8('<report batch="HECHO001">\nExportación ñandú 8\n</report>'));
  writeReport('HECHO001', 'otro.xml', utf8('<no/>'));
  await link.click();
  const chooser = named(page, 'dashboard_export_choose').locator('.modal');
  await chooser.waitFor();
  assert.equal((await chooser.locator('.modal-title').textContent()).trim(), 'Seleccione informe');
  assert.deepEqual(await named(page, 'dashboard_export_choice').locator('option').allTextContents(),
    ['20261227_100000_Report', '20261227_110000_Report']);
  await saveScreenshot(page, 'dashboard-export-choose');
  await named(page, 'dashboard_export_choice').selectOption({ label: '20261227_110000_Report' });
  await named(page, 'dashboard_export_choose_ok').click();
  const text = await reportText(page);
  assert.match(text, /Exportación ñandú 8/);
  assert.doesNotMatch(text, /ñandú 16/);

  // Cancelled: nothing is shown.
  await link.click();
  await chooser.waitFor();
  await named(page, 'dashboard_export_choose_cancel').click();
  await chooser.waitFor({ state: 'detached' });
  assert.equal(await page.locator('.modal', { hasText: 'Informe de salida' }).count(), 0);
  await page.context().close();
});

function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

test('a batch exported by the output server shows "success" and its report', async () => {
  dashboardData(data, 'batches', 'RUTA', 'ready_to_export', '1');
  const port = await freePort();
  assert.notEqual(port, 9009);
  const server = spawn(buildPath('programs', 'varn_out_server'), ['-runasexe', `-port:${port}`], {
    env: { ...process.env, ...data.env, VARN_BATCH_TURN_MS: '1' },
    stdio: 'ignore',
  });
  try {
    const until = Date.now() + 60000;
    let state = [];
    while (Date.now() < until) {
      state = query(data, "SELECT status FROM qmv_batches_status WHERE batch_name = 'RUTA001'");
      if (state.length && state[0][0] !== 'ready_to_export') break;
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    assert.deepEqual(state, [['exported']]);
  } finally {
    await stopChild(server);
  }
  const page = await openExport();
  const row = rowOf(page, 'RUTA001');
  assert.equal(await row.getAttribute('class'), 'success');
  await row.locator('[data-name="dashboard_export_report"]').click();
  assert.match(await reportText(page), /batch="RUTA001"/);
  await page.context().close();
});

test('300 batches for export give 202 rows and the message', async () => {
  dashboardData(data, 'rows', 'MAS', 'exported', '296');  // 300 with the four before
  const page = await openExport();
  await named(page, 'dashboard_export_limit').waitFor();
  assert.equal(await named(page, 'dashboard_content').locator('[data-name="dashboard_export_text"]').count(), 202);
  assert.equal((await named(page, 'dashboard_export_limit').textContent()).trim(),
    'Visualizando los últimos 202 lotes exportados');
  await page.context().close();
});
