// Each page is its own session: two browsers never see each other's state, and a page
// whose session is gone reloads into a new one.
import test from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startServer, startBrowser, widget } from './helpers.mjs';

const folder = mkdtempSync(path.join(tmpdir(), 'webui-sessions-'));
const config = path.join(folder, 'wt_config.xml');
// The second server ends a live page two seconds after its last event.
writeFileSync(config, '<webui><session-timeout>2</session-timeout><bootstrap-timeout>20</bootstrap-timeout></webui>');
let server;
let shortLived;
let browser;

test.before(async () => {
  server = await startServer();
  shortLived = await startServer([`--config=${config}`]);
  browser = await startBrowser();
});
test.after(async () => {
  await browser?.close();
  await server?.stop();
  await shortLived?.stop();
  rmSync(folder, { recursive: true, force: true });
});

async function countShows(page, text) {
  await page.waitForFunction((expected) => document.querySelector('[data-name="count"]').textContent === expected, text);
}

test('two browser contexts keep separate sessions', async () => {
  const first = await browser.newContext();
  const second = await browser.newContext();
  const pageA = await first.newPage();
  const pageB = await second.newPage();
  await pageA.goto(server.url);
  await pageB.goto(server.url);
  await widget(pageA, 'count-button').click();
  await countShows(pageA, 'count: 1');
  await widget(pageA, 'count-button').click();
  await countShows(pageA, 'count: 2');
  await widget(pageB, 'count-button').click();
  await countShows(pageB, 'count: 1');
  assert.equal(await widget(pageA, 'count').textContent(), 'count: 2');

  // B presenting A's page id and token, with its own browser key, is refused.
  const pageId = await pageA.locator('meta[name="webui-page"]').getAttribute('content');
  const token = await pageA.locator('meta[name="webui-token"]').getAttribute('content');
  const status = await pageB.evaluate(async ([pageId, token]) => {
    const reply = await fetch('/_ev', {
      method: 'POST',
      headers: { 'X-Webui-Page': pageId, 'X-Webui-Token': token, 'X-Webui-Ack': '0',
        'Content-Type': 'application/x-www-form-urlencoded' },
      body: '_s=click&_w=w0',
    });
    return reply.status;
  }, [pageId, token]);
  assert.equal(status, 403);
  await first.close();
  await second.close();
});

test('an expired page answers 410 and reloads into a new session', async () => {
  const page = await browser.newPage();
  await page.goto(shortLived.url);
  const before = await page.locator('meta[name="webui-page"]').getAttribute('content');
  await widget(page, 'count-button').click();
  await countShows(page, 'count: 1');
  await page.waitForTimeout(4000);  // past the two-second session timeout
  const reload = page.waitForEvent('load');
  await widget(page, 'count-button').click();
  await reload;
  const after = await page.locator('meta[name="webui-page"]').getAttribute('content');
  assert.notEqual(after, before);
  assert.equal(await widget(page, 'count').textContent(), 'count: 0');
  await page.close();
});
