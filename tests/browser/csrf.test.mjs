// An event must carry the page token in its header: without it, or with a wrong one, the
// answer is 403 and nothing changes.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useServerAndBrowser, widget } from './helpers.mjs';

const context = useServerAndBrowser(test);

test('events without the right page token are refused with 403', async () => {
  const page = await context.browser.newPage();
  await page.goto(context.server.url);
  const buttonId = await widget(page, 'count-button').getAttribute('id');
  const statuses = await page.evaluate(async (buttonId) => {
    const pageId = document.querySelector('meta[name="webui-page"]').content;
    const send = (headers) => fetch('/_ev', {
      method: 'POST',
      headers: { 'X-Webui-Page': pageId, 'X-Webui-Ack': '0', 'Content-Type': 'application/x-www-form-urlencoded', ...headers },
      body: `_s=click&_w=${buttonId}`,
    }).then((reply) => reply.status);
    return [await send({}), await send({ 'X-Webui-Token': 'aaaaaaaaaaaaaaaaaaaaaaaaaa' })];
  }, buttonId);
  assert.deepEqual(statuses, [403, 403]);
  assert.equal(await widget(page, 'count').textContent(), 'count: 0');
  // The page's own events still pass.
  await widget(page, 'count-button').click();
  await page.waitForFunction(() => document.querySelector('[data-name="count"]').textContent === 'count: 1');
  await page.close();
});
