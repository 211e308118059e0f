// The upload dialog and its option dialogs on the batch creation screen: a multipage TIFF
// with a page choice and with an empty one, PDF files with "Aplicar a siguientes ficheros"
// (one question per upload) and with the job's own options, a file the core refuses (its
// name and the reason shown once the upload has ended), a file over the server's request
// limit, and the separation choices with a patch code separator sheet that starts a new
// document.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, useProgram } from './qmv-helpers.mjs';
import * as capture from './capture-helpers.mjs';
import * as dash from './dashboard-helpers.mjs';
import { PASSWORD } from './dashboard-helpers.mjs';

const data = makeDataFolder();
const dashboardData = (...args) => dash.dashboardData(data, ...args);
const files = mkdtempSync(path.join(tmpdir(), 'capture-dialogs-'));
const file = (name) => path.join(files, name);
// Uploads up to 1 MiB; "big.png" is 2 MiB.
const config = file('wt_config.xml');
writeFileSync(config, '<webui><max-request-size>1024</max-request-size></webui>');

const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  args: [`--config=${config}`],
  setUp: () => {
    dashboardData('users', PASSWORD);
    dashboardData('pages', files, 'S', '3');
    dashboardData('files', files);
    writeFileSync(file('big.png'), Buffer.alloc(2 * 1024 * 1024, 1));
    writeFileSync(file('bad.png'), 'no image at all');
  },
});

const { waitForCount } = capture;

// A dialog's box (the dialog's own element has no size).
const dialogBox = (page, name) => named(page, name).locator('.modal-content');

async function answerDialog(page, name, { pages, applyToAll } = {}) {
  const dialog = dialogBox(page, name);
  await dialog.waitFor();
  if (pages !== undefined) await dialog.locator('[data-name="qmk_pages"]').fill(pages);
  if (applyToAll) await dialog.locator('[data-name="qmk_apply_to_all"] input').check();
  await dialog.locator('[data-name="qmk_dialog_ok"]').click();
  await dialog.waitFor({ state: 'detached' });
}

test('a multipage TIFF takes the pages chosen, all of them for an empty choice', async () => {
  const page = await dash.openDashboard(run, 'operador');
  const name = await capture.createBatch(page);
  await capture.upload(page, [file('multi.tif')], {
    during: async () => {
      const dialog = dialogBox(page, 'qmk_multipage_dialog');
      await dialog.getByText('Va a incorporar el fichero multipágina multi.tif puede elegir las páginas a extraer')
        .waitFor();
      assert.equal(await dialog.locator('[data-name="qmk_apply_to_all"]').isVisible(), false, 'one file only');
      await saveScreenshot(page, 'capture-multipage');
      await answerDialog(page, 'qmk_multipage_dialog', { pages: '2-' });
    },
  });
  await waitForCount(page, 'qmk_status_images', 2);
  await capture.upload(page, [file('multi.tif')], {
    during: () => answerDialog(page, 'qmk_multipage_dialog', { pages: '' }),
  });
  await waitForCount(page, 'qmk_status_images', 5);
  assert.equal(await capture.statusCount(page, 'qmk_status_selected'), '3');
  assert.equal(capture.tree(data, name), '420 430|410 420 430', 'each upload ends its last document');
  await page.context().close();
});

test('three PDFs ask once with "Aplicar a siguientes ficheros", a new upload asks again', async () => {
  const page = await dash.openDashboard(run, 'operador');
  await capture.createBatch(page);
  let asked = 0;
  await capture.upload(page, ['P1.pdf', 'P2.pdf', 'P3.pdf'].map(file), {
    during: async () => {
      const dialog = dialogBox(page, 'qmk_pdf_dialog');
      await dialog.waitFor();
      asked += 1;
      assert.match(await dialog.textContent(), /PDF Options: P1\.pdf/);
      await saveScreenshot(page, 'capture-pdf-options');
      await answerDialog(page, 'qmk_pdf_dialog', { applyToAll: true });
    },
  });
  await waitForCount(page, 'qmk_status_images', 6);
  assert.equal(asked, 1);
  assert.equal(await capture.statusCount(page, 'qmk_status_selected'), '6');

  // The next upload asks again; cancelling it stops the upload and adds nothing.
  await capture.upload(page, [file('P2.pdf')], {
    during: async () => {
      const dialog = dialogBox(page, 'qmk_pdf_dialog');
      await dialog.waitFor();
      assert.equal(await dialog.locator('[data-name="qmk_apply_to_all"]').isVisible(), false, 'one file only');
      await dialog.locator('[data-name="qmk_dialog_cancel"]').click();
    },
  });
  await waitForCount(page, 'qmk_status_images', 6);

  // With "force_options" "0" the job's own options are taken without a question.
  dashboardData('param', 'job_force_pdf_import_opts/force_options', '0');
  await capture.upload(page, [file('P3.pdf')]);
  await waitForCount(page, 'qmk_status_images', 8);
  dashboardData('param', 'job_force_pdf_import_opts/force_options', '1');
  await named(page, 'qmk_pre_class_cancel').click();
  await named(page, 'qmk_dashboard_refresh').waitFor();
  await page.context().close();
});

test('a file the core refuses is reported and the others are added; a file over the limit is refused', async () => {
  const page = await dash.openDashboard(run, 'operador');
  await capture.createBatch(page);
  let shown = '';
  await capture.upload(page, [file('bad.png'), file('S1.png')], {
    during: async () => { shown = await capture.closeMessage(page, 'Error añadiendo fichero: bad.png'); },
  });
  assert.match(shown, /image 'bad\.png': the file is not a JPEG, PNG, TIFF or BMP image/);
  await waitForCount(page, 'qmk_status_images', 1);
  assert.match(run.server.output(), /->Error añadiendo fichero: bad\.png \(image 'bad\.png': /);
  assert.equal(capture.activities(data, 'UserFileUploadError').length, 1);

  await capture.chooseFiles(page, [file('big.png')]);
  await named(page, 'qmk_upload_send').click();
  await named(page, 'qmk_upload_status').filter({ hasText: 'Fichero demasiado grande: 2048 1024' }).waitFor();
  await named(page, 'qmk_upload_close').click();
  await named(page, 'qmk_upload_dialog').waitFor({ state: 'detached' });
  await waitForCount(page, 'qmk_status_images', 1);
  await named(page, 'qmk_pre_class_cancel').click();
  await named(page, 'qmk_dashboard_refresh').waitFor();
  await page.context().close();
});

const userParam = (key) => query(data, `SELECT p.value FROM qmv_user_params p JOIN qmv_users u ON u.id = p.usr_id
  WHERE u.name = 'editora' AND p.property = 'Facturas_split_batch_pages_${key}'`)[0]?.[0];

test('the separation choices are stored for the user, and a patch code sheet starts a new document', async () => {
  const page = await dash.openDashboard(run, 'editora');
  const name = await capture.createBatch(page);
  await capture.upload(page, ['S1.png', 'S2.png', 'S3.png'].map(file), {
    choose: async () => {
      const dialog = named(page, 'qmk_upload_dialog');
      for (const text of ['Separación manual de documentos', 'Separador cada n páginas',
        'Separador usando un PatchCode Type I', 'Separar en cada fichero']) await dialog.getByText(text).waitFor();
      // A count that is no number is kept as typed and chooses "every n pages" (n = 0).
      await named(page, 'qmk_split_num_pages').fill('doce');
      await named(page, 'qmk_split_num_pages').blur();
      await page.waitForFunction(() => document.querySelector('[data-name="qmk_split_num_pages_active"] input')?.checked);
      assert.equal(userParam('NumPages_pages'), 'doce');
      await named(page, 'qmk_split_patchcode').locator('input').check();
      await page.waitForFunction(() => !document.querySelector('[data-name="qmk_split_num_pages_active"] input').checked);
      // Unticking the patch code ticks it again: the way out is another choice. (A click, not
      // uncheck(): the box is the same element once the server ticks it again, which may be
      // before Playwright looks.)
      await named(page, 'qmk_split_patchcode').locator('input').click();
      await page.waitForFunction(() => document.querySelector('[data-name="qmk_split_patchcode"] input').checked);
      await saveScreenshot(page, 'capture-upload-separation');
    },
  });
  await waitForCount(page, 'qmk_status_images', 2);
  await waitForCount(page, 'qmk_status_documents', 2);
  assert.equal(capture.tree(data, name), '410|430', 'the sheet is dropped and starts a document');
  assert.deepEqual(['Manual_active', 'NumPages_active', 'PatchCode_active_Type1'].map(userParam), ['0', '0', '1']);
  assert.ok(capture.activities(data, 'UserSettingsChanged').length >= 3);
  await named(page, 'qmk_pre_class_cancel').click();
  await named(page, 'qmk_dashboard_refresh').waitFor();
  await page.context().close();
});
