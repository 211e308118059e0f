// The dashboard's help page: the greeting, the online guide opened in a new window at the
// configured documentation server, and the tutorial videos of the docroot's "qmv/videos/"
// (names listed from the last to the first), each played in a dialog and logged once per
// opening.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { assertScreen, saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, useProgram } from './qmv-helpers.mjs';
import { PASSWORD, dashboardData, openDashboard } from './dashboard-helpers.mjs';

const data = makeDataFolder();
// A docroot of its own, so that the videos of this test are nobody else's.
const docroot = path.join(data.folder, 'docroot');
const DOCS = 'http://127.0.0.1:9/ayuda';

const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD, VARN_QMV_DOC_SERVER: DOCS },
  args: [`--docroot=${docroot}`],
  prepare: () => {
    cpSync(process.env.WEBUI_DOCROOT, docroot, { recursive: true });
    const videos = path.join(docroot, 'qmv', 'videos');
    mkdirSync(path.join(videos, 'antiguos'), { recursive: true });
    for (const name of ['b.mp4', 'a.mp4', 'c.mp4', 'c.jpg', 'notas.txt', 'antiguos/d.mp4'])
      writeFileSync(path.join(videos, name), 'x');
  },
  setUp: () => dashboardData(data, 'users', PASSWORD),
});

async function videoTitles(page) {
  return named(page, 'dashboard_content').locator('[data-name="dashboard_help_video"] h4:nth-child(2)')
    .allTextContents();
}

function videosOpened() {
  // The line breaks of the description marked, as the query's rows are lines.
  return query(data, "SELECT code, replace(replace(Description, char(13), '<CR>'), char(10), '<LF>') " +
    "FROM qmv_user_activity WHERE activity = 'Video opened' ORDER BY id");
}

test('the help page greets the user and lists the videos from the last name to the first', async () => {
  for (const viewport of [{ width: 1280, height: 720 }, { width: 1920, height: 1080 }]) {
    const page = await openDashboard(run, 'operador', viewport);
    await named(page, 'dashboard_help_greeting').waitFor();
    assert.equal((await named(page, 'dashboard_help_greeting').textContent()).trim(),
      'Hola operador, bienvenido a Varnex Web Edition' +
      'Varnex es una suite para ayudarle a automatizar el procesado de sus documentos');
    assert.deepEqual(await videoTitles(page), ['c', 'b', 'a']);
    await saveScreenshot(page, 'dashboard-help');
    await assertScreen(page, { header: named(page, 'qmk_header'), options: named(page, 'dashboard_options_area'),
      content: named(page, 'dashboard_content_area') });
    await page.context().close();
  }
  // The help page is not remembered.
  assert.deepEqual(query(data, "SELECT value FROM qmv_user_params WHERE property = 'dashboard_current_option'"), []);
});

test('the online help opens the guide of the documentation server in a new window', async () => {
  const page = await openDashboard(run, 'operador');
  await named(page, 'dashboard_help_online').waitFor();
  await page.context().route(`${DOCS}/**`, (route) => route.fulfill({ contentType: 'text/html', body: '<p>Guía</p>' }));
  const [guide] = await Promise.all([
    page.context().waitForEvent('page'),
    named(page, 'dashboard_help_online').click(),
  ]);
  await guide.waitForLoadState();
  assert.equal(guide.url(), `${DOCS}/qmvdoc/users_guide__operators_.htm?ms=AA==&mw=MjQw&st=MA==&sct=MTkw`);
  assert.ok(page.url().startsWith(run.server.url), 'the dashboard stays where it is');
  await page.context().close();
});

test('a video plays in its dialog with its poster, and each opening is logged', async () => {
  const page = await openDashboard(run, 'operador');
  await named(page, 'dashboard_help_video').first().waitFor();
  for (const viewport of [{ width: 1280, height: 720 }, { width: 1920, height: 1080 }]) {
    await page.setViewportSize(viewport);
    await named(page, 'dashboard_help_video').first().click();
    const dialog = named(page, 'dashboard_video_dialog').locator('.modal');
    await dialog.waitFor();
    assert.equal((await dialog.locator('.modal-title').textContent()).trim(), 'Reproductor de video');
    const video = dialog.locator('video');
    assert.equal(await video.getAttribute('poster'), './qmv/videos/c.jpg');
    assert.equal(await video.locator('source').getAttribute('src'), './qmv/videos/c.mp4');
    assert.equal((await dialog.locator('.webui-media-title').textContent()).trim(), 'c');
    await saveScreenshot(page, 'dashboard-video');
    await assertScreen(page, { player: video, close: named(page, 'dashboard_video_close') }, { fill: false });
    await named(page, 'dashboard_video_close').click();
    await dialog.waitFor({ state: 'detached' });
  }
  // Escape closes it too.
  await named(page, 'dashboard_help_video').nth(2).click();
  const dialog = named(page, 'dashboard_video_dialog').locator('.modal');
  await dialog.waitFor();
  await dialog.locator('video').focus();
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  const opened = videosOpened();
  assert.equal(opened.length, 3);
  assert.deepEqual(opened.map(([code]) => code), ['5', '5', '5']);
  assert.match(opened[0][1], /^Video open on machine: .+<CR><LF>Video: c\.mp4<CR><LF>User: operador<CR><LF>IP Address: 127\.0\.0\.1$/);
  assert.match(opened[2][1], /Video: a\.mp4/);
  await page.context().close();
});
