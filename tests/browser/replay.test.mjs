// A reply lost on the way is sent again with the next one, and the glue applies the
// batches once each, in order.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useServerAndBrowser, widget } from './helpers.mjs';

const context = useServerAndBrowser(test);

test('a lost reply comes again with the next one and is applied once', async () => {
  const page = await context.browser.newPage();
  await page.goto(context.server.url);
  let dropNext = true;
  await page.route('**/_ev', async (route) => {
    if (!dropNext) return route.continue();
    dropNext = false;
    await route.fetch();  // the server handles the event ...
    await route.abort();  // ... but its answer never reaches the page
  });
  await widget(page, 'count-button').click();
  await page.waitForFunction(() => !document.querySelector('.htmx-request'));
  assert.equal(await widget(page, 'count').textContent(), 'count: 0');

  await widget(page, 'count-button').click();
  await page.waitForFunction(() => document.querySelector('[data-name="count"]').textContent === 'count: 2');
  await widget(page, 'count-button').click();
  await page.waitForFunction(() => document.querySelector('[data-name="count"]').textContent === 'count: 3');
  await page.close();
});
