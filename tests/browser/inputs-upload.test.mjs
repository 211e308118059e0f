// Uploads through WFileUpload on a server whose request limit is 64 KiB: two files reach
// the server with their names, types and contents, spooled in the temporary folder; a
// choice over the limit gives fileTooLarge and sends nothing; a hostile file name is
// only text: shown escaped, never used for the spool file's path.
import test from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startBrowser, startServer, widget } from './helpers.mjs';

const folder = mkdtempSync(join(tmpdir(), 'webui-upload-test-'));
const spool = join(folder, 'spool');
const context = { server: null, browser: null, uploads: 0 };

test.before(async () => {
  const config = join(folder, 'wt_config.xml');
  writeFileSync(config, '<webui><max-request-size>64</max-request-size></webui>');
  rmSync(spool, { recursive: true, force: true });
  mkdirSync(spool);
  process.env.TMPDIR = spool;  // the server's temporary folder
  context.server = await startServer([`--config=${config}`]);
  context.browser = await startBrowser();
});

test.after(async () => {
  if (context.browser) await context.browser.close();
  if (context.server) await context.server.stop();
  rmSync(folder, { recursive: true, force: true });
});

async function openUpload() {
  const page = await context.browser.newPage();
  page.on('request', (request) => { if (request.url().includes('/_up')) context.uploads += 1; });
  await page.goto(`${context.server.url}inputs`);
  await widget(page, 'upload').waitFor();
  return page;
}

async function reportMatches(page, pattern) {
  await page.waitForFunction((source) => new RegExp(source).test(document.querySelector('[data-name="upload-report"]').textContent), pattern.source);
  return widget(page, 'upload-report').textContent();
}

test('two files reach the server with their names and contents, spooled in the temporary folder', async () => {
  const page = await openUpload();
  await widget(page, 'upload').locator('input[type=file]').setInputFiles([
    { name: 'one.txt', mimeType: 'text/plain', buffer: Buffer.from('first file') },
    { name: 'two.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF second') },
  ]);
  await reportMatches(page, /^chosen$/);
  // Drawn again by the server, the chooser keeps the chosen files.
  await widget(page, 'upload-redraw').click();
  await page.locator('[data-name="upload"].redrawn').waitFor();
  await widget(page, 'upload-send').click();
  const text = await reportMatches(page, /^files/);
  assert.equal(text, 'files 2 | one.txt (text/plain) = first file in tmp | two.pdf (application/pdf) = %PDF second in tmp');
  assert.equal(await widget(page, 'upload').locator('.progress-bar').textContent(), '100 %');
  assert.equal(readdirSync(spool).filter((name) => name.startsWith('webui-upload-')).length, 2);
  assert.deepEqual(readdirSync(spool).filter((name) => name.startsWith('webui-body-')), []);
  // Files nobody stole go with the session.
  await page.close({ runBeforeUnload: true });
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.deepEqual(readdirSync(spool).filter((name) => name.startsWith('webui-upload-')), []);
});

// Too large for the glue's own check (nothing is sent), or only for the server's: the
// multipart framing around a file of the limit's size takes the request over it (413).
const tooLarge = [
  { what: 'a choice over the limit gives fileTooLarge with its size and sends nothing', size: 70 * 1024, sent: 0 },
  { what: 'a file of the limit\'s size passes the glue\'s check, and the server\'s 413 gives fileTooLarge', size: 64 * 1024, sent: 1 },
];
for (const { what, size, sent } of tooLarge) {
  test(what, async () => {
    const page = await openUpload();
    const before = context.uploads;
    await widget(page, 'upload').locator('input[type=file]').setInputFiles([
      { name: 'big.bin', mimeType: 'application/octet-stream', buffer: Buffer.alloc(size, 1) },
    ]);
    await reportMatches(page, /^chosen$/);
    await widget(page, 'upload-send').click();
    assert.equal(await reportMatches(page, /^too large/), `too large: ${size} of ${64 * 1024}`);
    assert.equal(context.uploads, before + sent);
    assert.deepEqual(readdirSync(spool).filter((name) => name.startsWith('webui-')), []);
    await page.close();
  });
}

test('a hostile file name is shown as text and the file is spooled inside the temporary folder', async () => {
  const page = await openUpload();
  const hostile = '../../x<script>.txt';
  await widget(page, 'upload').locator('input[type=file]').setInputFiles([
    { name: hostile, mimeType: 'text/plain', buffer: Buffer.from('hostile') },
  ]);
  await reportMatches(page, /^chosen$/);
  await widget(page, 'upload-send').click();
  const text = await reportMatches(page, /^files/);
  assert.equal(text, `files 1 | ${hostile} (text/plain) = hostile in tmp`);
  assert.equal(await widget(page, 'upload-report').locator('script').count(), 0);
  assert.ok((await widget(page, 'upload-report').innerHTML()).includes('x&lt;script&gt;.txt'));
  const spooled = readdirSync(spool).filter((name) => name.startsWith('webui-upload-'));
  assert.equal(spooled.length, 1);
  assert.ok(!readdirSync(folder).some((name) => name.includes('script')));
  await page.close();
});

test('the upload route refuses requests without the page token and bodies over the limit', async () => {
  const page = await openUpload();
  const statuses = await page.evaluate(async () => {
    const who = webui.identity();
    const id = document.querySelector('[data-name="upload"]').id;
    const post = (headers, size) => {
      const form = new FormData();
      form.append('data', new Blob([new Uint8Array(size)]), 'x.bin');
      return fetch(`${who.base}_up?w=${id}`, { method: 'POST', headers, body: form }).then((answer) => answer.status);
    };
    const own = { 'X-Webui-Page': who.page, 'X-Webui-Token': who.token, 'X-Webui-Ack': who.ack };
    return [
      await post({ 'X-Webui-Page': who.page, 'X-Webui-Ack': who.ack }, 10),
      await post({ ...own, 'X-Webui-Token': 'A'.repeat(26) }, 10),
      await post(own, 70 * 1024),
      // Refused from its head while the browser still sends it: the answer is not lost.
      await post(own, 8 * 1024 * 1024),
    ];
  });
  assert.deepEqual(statuses, [403, 403, 413, 413]);
  assert.equal(await widget(page, 'upload-report').textContent(), 'none');
  assert.deepEqual(readdirSync(spool).filter((name) => name.startsWith('webui-')), []);
  await page.close();
});
