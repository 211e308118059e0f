// Hostile and refused files through the batch creation screen's upload, on a server that
// takes requests up to 2 MiB: each hostile file is refused with a message giving its name and
// the reason, the batch keeps its pages, the server answers after each, and its peak memory
// (VmHWM) stays far below what the files claim; a photograph over the request limit is
// refused before it is sent, with "Fichero demasiado grande".
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { buildPath } from './test-server.mjs';
import { widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, useProgram } from './qmv-helpers.mjs';
import * as capture from './capture-helpers.mjs';
import * as dash from './dashboard-helpers.mjs';
import { PASSWORD } from './dashboard-helpers.mjs';

const data = makeDataFolder();
const files = mkdtempSync(path.join(tmpdir(), 'capture-hostile-'));
const file = (name) => path.join(files, name);
const config = file('wt_config.xml');
writeFileSync(config, '<webui><max-request-size>2048</max-request-size></webui>');

const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  args: [`--config=${config}`],
  setUp: () => {
    dash.dashboardData(data, 'users', PASSWORD);
    dash.dashboardData(data, 'pages', files, 'S', '1');
    execFileSync(buildPath('programs', 'varn_intake_testdata'), [files]);
  },
});

// The web server's peak resident memory so far, in bytes.
function peakMemory() {
  const kilobytes = readFileSync(`/proc/${run.server.pid}/status`, 'utf8').match(/^VmHWM:\s+(\d+) kB/m)[1];
  return Number(kilobytes) * 1024;
}

const MiB = 1024 * 1024;

// What each file claims (the bytes of its decoded image or stream) and why it is refused
// (none: taken, within its bounds); a PDF is answered with the options dialog first.
const cases = [
  { name: 'huge.tif', claims: 40000 * 40000,
    reason: "image 'huge.tif': 40000 × 40000 pixels is over the limit of 80,000,000" },
  { name: 'giant.pdf', claims: 400 * MiB,
    reason: "PDF 'giant.pdf': page 1: an image of 10000 × 14000 pixels is over the limit of 80,000,000" },
  { name: 'half.pdf', claims: 0, reason: "PDF 'half.pdf': the PDF file cannot be read" },
  { name: 'locked.pdf', claims: 0, reason: "PDF 'locked.pdf': it is locked with a password" },
  { name: 'fake.pdf', claims: 0, reason: "PDF 'fake.pdf': the file is not a PDF document" },
  { name: 'bomb.pdf', claims: 400 * MiB, reason: '' },
];
const refused = cases.filter((c) => c.reason);

test('each hostile file is refused with its reason, the batch and the server unharmed', async () => {
  const page = await dash.openDashboard(run, 'operador');
  const name = await capture.createBatch(page);
  await capture.upload(page, [file('S1.png')]);
  let pages = 1;
  await capture.waitForCount(page, 'qmk_status_images', pages);
  for (const c of cases) {
    await capture.upload(page, [file(c.name)], {
      during: async () => {
        if (c.name.endsWith('.pdf')) await capture.answerPdfOptions(page);
        if (!c.reason) return;
        const shown = await capture.closeMessage(page, `Error añadiendo fichero: ${c.name}`);
        assert.ok(shown.includes(c.reason), `${c.name}: ${shown}`);
      },
    });
    if (!c.reason) pages += 1;
    await capture.waitForCount(page, 'qmk_status_images', pages);
    assert.equal((await fetch(run.server.url)).status, 200, `the server answers after ${c.name}`);
  }
  assert.equal(capture.tree(data, name), '410|1000', 'the batch keeps its page and takes the bounded one');
  assert.equal(capture.activities(data, 'UserFileUploadError').length, refused.length);

  // Over the request limit: refused in the browser, nothing sent, the batch as it was.
  const photo = statSync(file('a4-600dpi.jpg')).size;
  await capture.chooseFiles(page, [file('a4-600dpi.jpg')]);
  await named(page, 'qmk_upload_send').click();
  await named(page, 'qmk_upload_status')
    .filter({ hasText: `Fichero demasiado grande: ${Math.floor(photo / 1024)} 2048` }).waitFor();
  await named(page, 'qmk_upload_close').click();
  await named(page, 'qmk_upload_dialog').waitFor({ state: 'detached' });
  await capture.waitForCount(page, 'qmk_status_images', pages);

  const peak = peakMemory();
  assert.ok(peak < 250 * MiB, `peak resident memory of the web server: ${Math.round(peak / MiB)} MiB`);
  for (const c of cases.filter((c) => c.claims)) assert.ok(peak < c.claims / 2, `${c.name} claims ${c.claims}`);
  await named(page, 'qmk_pre_class_cancel').click();
  await named(page, 'qmk_dashboard_refresh').waitFor();
  await page.context().close();
});
