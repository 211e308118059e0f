// A cookie set by a handler reaches the browser with the event reply and is read by the
// next session of that browser.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useServerAndBrowser, widget } from './helpers.mjs';

const context = useServerAndBrowser(test);

test('a cookie set in a handler is read by the next page, and removed again', async () => {
  const browserContext = await context.browser.newContext();
  const page = await browserContext.newPage();
  await page.goto(context.server.url);
  assert.equal(await widget(page, 'cookie').textContent(), 'cookie: none');
  await widget(page, 'set-cookie').click();
  await page.waitForFunction(() => document.cookie.includes('test_cookie='));
  await page.reload();
  assert.equal(await widget(page, 'cookie').textContent(), 'cookie: hello world');
  // The kit's own browser key is not readable by scripts.
  assert.doesNotMatch(await page.evaluate(() => document.cookie), /webui_b=/);
  await widget(page, 'remove-cookie').click();
  await page.waitForFunction(() => !document.cookie.includes('test_cookie='));
  await page.reload();
  assert.equal(await widget(page, 'cookie').textContent(), 'cookie: none');
  const cookies = await browserContext.cookies();
  const key = cookies.find((cookie) => cookie.name === 'webui_b');
  assert.ok(key.httpOnly);
  assert.equal(key.sameSite, 'Lax');
  await browserContext.close();
});
