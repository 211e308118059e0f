// Scanning into a new batch from the batch creation screen through the desktop scanning
// client: the scanner list of the real Varn_webclient on SANE's test backend, a scan whose
// pages arrive in the strip and the batch, "Cerrar", the install dialog when no client
// answers, the version message and the settings dialog's "Cancelar" against a stand-in that
// answers "1.3" and keeps its settings dialog open, "Cancelar" during a slow scan, and a page
// the web server cannot write: kept by the client and tried again, told in the progress
// dialog, and in the batch once the server can write it.
// Every case talks to port 9003, so the file holds the CTest lock "port_9003".
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readdirSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { assertVisible, saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, useProgram } from './qmv-helpers.mjs';
import * as capture from './capture-helpers.mjs';
import * as dash from './dashboard-helpers.mjs';
import { PASSWORD } from './dashboard-helpers.mjs';
import { TEST_SCANNER, startClient, startStandIn } from './scan-helpers.mjs';

const data = makeDataFolder();
const scratch = mkdtempSync(path.join(tmpdir(), 'capture-scan-'));
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => dash.dashboardData(data, 'users', PASSWORD),
  tearDown: () => rmSync(scratch, { recursive: true, force: true }),
});
const uploads = path.join(data.folder, 'data', 'QMV_SCANUPLOAD_FOLDER');
// Ten pages from the feeder, small and quick.
const FEEDER = { mode: 'Gray', resolution: '50', source: 'Automatic Document Feeder' };

const box = (page, name) => named(page, name).locator('.modal-content');

async function openScanDialog(page) {
  await named(page, 'qmk_pre_class_scan').click();
  const dialog = box(page, 'qmk_scan_dialog');
  await dialog.waitFor();
  return dialog;
}

async function scannerItems(page) {
  return named(page, 'qmk_scan_scanners').locator('option').allTextContents();
}

// The scanner shown as the list's current one.
async function currentScanner(page) {
  return named(page, 'qmk_scan_scanners').locator('option:checked').textContent();
}

async function waitForScanners(page, count) {
  await page.waitForFunction((count) =>
    document.querySelectorAll('[data-name="qmk_scan_scanners"] option').length >= count, count);
}

// A new batch of the operator's and a scan started from its scan dialog.
async function scanIntoNewBatch() {
  const page = await dash.openDashboard(run, 'operador');
  await capture.createBatch(page);
  await openScanDialog(page);
  await waitForScanners(page, 2);
  await named(page, 'qmk_scan_now').click();
  return page;
}

test('without a client the install dialog offers the client, and the scan stays off', async () => {
  const page = await dash.openDashboard(run, 'operador');
  await capture.createBatch(page);
  const dialog = await openScanDialog(page);
  const install = box(page, 'qmk_scan_install_dialog');
  await install.waitFor();
  await install.getByText('No se ha detectado el plug-in de digitalización necesario.').waitFor();
  assert.equal(await named(page, 'qmk_scan_install_link').getAttribute('href'), './qmv/plugins/varn_webclient.exe');
  assert.equal(await named(page, 'qmk_scan_install_link').textContent(), 'Instalar plug-in de digitalización');
  await saveScreenshot(page, 'capture-scan-install');
  await named(page, 'qmk_scan_install_close').click();
  await install.waitFor({ state: 'hidden' });
  assert.deepEqual(await scannerItems(page), ['...']);
  assert.ok(await named(page, 'qmk_scan_now').isDisabled());
  assert.ok(await named(page, 'qmk_scan_configure').isDisabled());
  const link = named(page, 'qmk_scan_install');
  assert.equal(await link.getAttribute('href'), 'qmv/plugins/varn_webclient.exe');
  assert.equal(await link.getAttribute('title'), 'Instalar plug-in de digitalización');
  const program = await fetch(new URL('qmv/plugins/varn_webclient.exe', run.server.url));
  assert.equal(program.status, 200, 'the docroot serves the client program');
  assert.ok((await program.arrayBuffer()).byteLength > 100000);
  await named(page, 'qmk_scan_close').click();
  await dialog.waitFor({ state: 'detached' });
  await page.context().close();
});

test('a client of another version is warned about and used; the settings wait ends with "Cancelar"', async () => {
  const standIn = await startStandIn('1.3');
  try {
    const page = await dash.openDashboard(run, 'operador');
    await capture.createBatch(page);
    await openScanDialog(page);
    const warning = page.locator('.webui-dialog .modal-content:visible')
      .filter({ hasText: "Por favor, actualize el Plug-in de digitalización a versión '1.2'" });
    await warning.waitFor();
    await warning.getByText('Acción').waitFor();
    await warning.getByRole('button', { name: /^(Ok|Aceptar)$/ }).click();
    await waitForScanners(page, 2);
    assert.deepEqual(await scannerItems(page), ['...', 'stub-scanner']);
    assert.equal(await currentScanner(page), 'stub-scanner', 'the default scanner');
    await named(page, 'qmk_scan_configure').click();
    const settings = box(page, 'qmk_scan_settings_dialog');
    await settings.getByText('Esperando fin de configuración del escaner').waitFor();
    await saveScreenshot(page, 'capture-scan-settings');
    await named(page, 'qmk_scan_settings_cancel').click();
    await settings.waitFor({ state: 'hidden' });
    for (let i = 0; i < 100 && !standIn.actions.includes('session_close'); i += 1)
      await new Promise((resolve) => setTimeout(resolve, 20));
    assert.ok(standIn.actions.includes('session_close'), standIn.actions.join(','));
    await named(page, 'qmk_scan_close').click();
    await box(page, 'qmk_scan_dialog').waitFor({ state: 'detached' });
    await page.context().close();
  } finally {
    await standIn.stop();
  }
});

test('a scan brings the pages into the strip and the batch; "Cerrar" closes the dialog', async () => {
  const client = await startClient(path.join(scratch, 'feeder'), { options: FEEDER });
  try {
    const page = await dash.openDashboard(run, 'operador');
    const name = await capture.createBatch(page);
    const dialog = await openScanDialog(page);
    await waitForScanners(page, 2);
    assert.deepEqual(await scannerItems(page), ['...', TEST_SCANNER]);
    assert.equal(await currentScanner(page), TEST_SCANNER);
    assert.ok(await named(page, 'qmk_scan_now').isEnabled());
    assert.ok(await named(page, 'qmk_scan_show_settings').locator('input').isChecked());
    for (const part of ['qmk_scan_scanners', 'qmk_scan_show_settings', 'qmk_scan_configure', 'qmk_scan_now',
      'qmk_scan_install', 'qmk_scan_close']) await assertVisible(named(page, part), part);
    await dialog.getByText('Seleccionar escaner.').waitFor();
    await saveScreenshot(page, 'capture-scan-dialog');

    await named(page, 'qmk_scan_now').click();
    await dialog.waitFor({ state: 'detached', timeout: 60000 });
    await capture.waitForCount(page, 'qmk_status_images', 10);
    assert.equal(await capture.statusCount(page, 'qmk_status_selected'), '10', 'the new pages are selected');
    assert.equal(await named(page, 'qmk_pre_class_strip').locator('[data-name^="thumb-"]').count(), 10);
    const widths = capture.tree(data, name).split(' ');
    assert.equal(widths.length, 10, 'ten pages in one document: ' + capture.tree(data, name));
    await saveScreenshot(page, 'capture-scan-pages');
    assert.deepEqual(readdirSync(uploads), ['file_uploads.log.txt'], 'the session spool folder is gone');

    // Again: the last used scanner is the current one; "Cerrar" ends without a scan.
    await openScanDialog(page);
    await waitForScanners(page, 2);
    assert.equal(await currentScanner(page), TEST_SCANNER);
    await named(page, 'qmk_scan_close').click();
    await box(page, 'qmk_scan_dialog').waitFor({ state: 'detached' });
    assert.equal(await capture.statusCount(page, 'qmk_status_images'), '10');
    await page.context().close();
  } finally {
    await client.stop();
  }
});

test('"Cancelar" during a scan closes the progress dialog within about 10 s', async () => {
  // Slow reads: about a second and a half a page.
  const client = await startClient(path.join(scratch, 'slow'), {
    options: FEEDER,
    testConf: ['read-limit true', 'read-limit-size 4096', 'read-delay true', 'read-delay-duration 200000'],
  });
  try {
    const page = await scanIntoNewBatch();
    const progress = box(page, 'qmk_scan_progress_dialog');
    await progress.waitFor();
    await named(page, 'qmk_scan_progress_text').filter({ hasText: /Recibidas [1-9]/ }).waitFor({ timeout: 30000 });
    await saveScreenshot(page, 'capture-scan-progress');
    await named(page, 'qmk_scan_cancel').click();
    // The scan's end waits at most 10 s for pages that no longer come.
    await progress.waitFor({ state: 'detached', timeout: 20000 });
    await box(page, 'qmk_scan_dialog').waitFor({ state: 'detached' });
    const images = Number(await capture.statusCount(page, 'qmk_status_images'));
    assert.ok(images < 10, `the scan stopped early: ${images} pages`);
    await page.context().close();
  } finally {
    await client.stop();
  }
  assert.deepEqual(readdirSync(uploads), ['file_uploads.log.txt'], 'the session spool folder is gone');
});

test('a page the server cannot write stays with the client, is told in the dialog and arrives later', async () => {
  const client = await startClient(path.join(scratch, 'blocked'),
    { options: { mode: 'Gray', resolution: '50', source: 'Flatbed' } });
  // A file where the upload folder should be: the server can store no page (500).
  const aside = `${uploads}.aside`;
  mkdirSync(uploads, { recursive: true });
  renameSync(uploads, aside);
  writeFileSync(uploads, 'in the way');
  const unblock = () => {
    rmSync(uploads, { force: true });
    renameSync(aside, uploads);
  };
  try {
    const page = await scanIntoNewBatch();
    const problem = named(page, 'qmk_scan_upload_error');
    await problem.filter({ hasText: /La página 1 no se ha guardado en el servidor \(HTTP 500/ }).waitFor({ timeout: 30000 });
    await assertVisible(problem, 'the upload problem');
    assert.match(await problem.textContent(), /se intentará de nuevo$/);
    await saveScreenshot(page, 'capture-scan-upload-error');
    unblock();
    // The client tries again and the page is stored; the scan ends as usual.
    await box(page, 'qmk_scan_progress_dialog').waitFor({ state: 'detached', timeout: 60000 });
    await box(page, 'qmk_scan_dialog').waitFor({ state: 'detached' });
    await capture.waitForCount(page, 'qmk_status_images', 1);
    await page.context().close();
  } finally {
    if (readdirSync(path.dirname(uploads)).includes(path.basename(aside))) unblock();
    await client.stop();
  }
  assert.deepEqual(readdirSync(uploads), ['file_uploads.log.txt'], 'the session spool folder is gone');
});
