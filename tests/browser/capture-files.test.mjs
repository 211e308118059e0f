// Files of real size through the batch creation screen's upload, under the server's default
// request limit: a 600 dpi colour A4 photograph of several MB, a PDF of 300 pages whose
// conversion shows its pages on the progress dialog, and a PDF of 2,500 pages whose
// conversion stops at the dialog's Cancel and when its page is left, taking back its pages.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { buildPath } from './test-server.mjs';
import { widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, useProgram } from './qmv-helpers.mjs';
import * as capture from './capture-helpers.mjs';
import * as dash from './dashboard-helpers.mjs';
import { PASSWORD } from './dashboard-helpers.mjs';

const data = makeDataFolder();
const files = mkdtempSync(path.join(tmpdir(), 'capture-files-'));
const file = (name) => path.join(files, name);

const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    dash.dashboardData(data, 'users', PASSWORD);
    execFileSync(buildPath('programs', 'varn_intake_testdata'), [files]);
  },
});

// The pages of the saved batch, by their widths.
const pageWidths = (name) => capture.tree(data, name).split(/[ |]/).filter(Boolean);

const { answerPdfOptions } = capture;

test('a 600 dpi photograph and a 300-page PDF are stored whole, the PDF showing its pages', async () => {
  assert.ok(statSync(file('a4-600dpi.jpg')).size > 4 * 1024 * 1024, 'the photograph is several MB');
  const page = await dash.openDashboard(run, 'operador');
  const name = await capture.createBatch(page);
  await capture.upload(page, [file('a4-600dpi.jpg')]);
  await capture.waitForCount(page, 'qmk_status_images', 1);
  assert.deepEqual(pageWidths(name), ['4961']);

  let seen = 0;
  await capture.upload(page, [file('pages-300.pdf')], {
    during: async () => {
      await answerPdfOptions(page);
      seen = await capture.waitForPageProgress(page, 'pages-300.pdf', 300);
    },
  });
  assert.ok(seen >= 1 && seen <= 300, `page ${seen} of 300 shown`);
  await capture.waitForCount(page, 'qmk_status_images', 301);
  assert.equal(pageWidths(name).length, 301, 'every page of the PDF is in the batch');
  assert.equal(capture.activities(data, 'UserFileUploadError').length, 0);
  await named(page, 'qmk_pre_class_cancel').click();
  // Leaving removes a batch of 301 pages, which takes a while on a loaded machine.
  await named(page, 'qmk_dashboard_refresh').waitFor({ timeout: 120000 });
  await page.context().close();
});

const stopped = /->PDF 'pages-2500\.pdf': the import was stopped after (\d+) of 2500 pages/g;
const stops = () => [...run.server.output().matchAll(stopped)].length;

test('a long conversion stops at the progress dialog\'s Cancel and adds nothing of its PDF', async () => {
  const page = await dash.openDashboard(run, 'operador');
  const name = await capture.createBatch(page);
  await capture.upload(page, [file('a4-600dpi.jpg')]);
  await capture.waitForCount(page, 'qmk_status_images', 1);
  const before = stops();
  await capture.upload(page, [file('pages-2500.pdf')], {
    during: async () => {
      await answerPdfOptions(page);
      await capture.waitForPageProgress(page, 'pages-2500.pdf', 2500, 3);
      await capture.progressBox(page).getByRole('button', { name: 'Cancelar' }).click();
    },
  });
  assert.equal(stops(), before + 1, run.server.output().slice(-2000));
  await capture.waitForCount(page, 'qmk_status_images', 1);
  assert.deepEqual(pageWidths(name), ['4961'], 'the batch keeps what it had');
  assert.equal(capture.activities(data, 'UserFileUploadCancel').length, 1);
  await named(page, 'qmk_pre_class_cancel').click();
  await named(page, 'qmk_dashboard_refresh').waitFor();
  await page.context().close();
});

test('a long conversion stops when its page is left, and the server goes on', async () => {
  const page = await dash.openDashboard(run, 'operador');
  await capture.createBatch(page);
  const before = stops();
  await capture.chooseFiles(page, [file('pages-2500.pdf')]);
  await named(page, 'qmk_upload_send').click();
  await answerPdfOptions(page);
  await capture.waitForPageProgress(page, 'pages-2500.pdf', 2500, 3);
  // The person leaves the page: the page's goodbye ends its session.
  await page.goto('about:blank');
  await capture.until(() => stops() > before, 'the conversion to stop');
  const [, done] = [...run.server.output().matchAll(stopped)].at(-1);
  assert.ok(Number(done) < 2500);
  assert.equal((await fetch(run.server.url)).status, 200);
  await page.context().close();
});
