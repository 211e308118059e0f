// A reply lost on the way is fetched again: the glue sends the event once more with its
// number, the server runs it once and answers with what it kept, and the glue applies the
// batches once each, in order.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useServerAndBrowser, widget } from './helpers.mjs';
import { waitForQuiet } from './typing-helpers.mjs';

const context = useServerAndBrowser(test);

test('a lost reply is fetched again and its event runs once', async () => {
  const page = await context.browser.newPage();
  await page.goto(context.server.url);
  await waitForQuiet(page);
  let dropNext = true;
  await page.route('**/_ev', async (route) => {
    if (!dropNext) return route.continue();
    dropNext = false;
    await route.fetch();  // the server handles the event ...
    await route.abort();  // ... but its answer never reaches the page
  });
  await widget(page, 'count-button').click();
  await waitForQuiet(page);
  assert.equal(await widget(page, 'count').textContent(), 'count: 1');

  await widget(page, 'count-button').click();
  await page.waitForFunction(() => document.querySelector('[data-name="count"]').textContent === 'count: 2');
  await widget(page, 'count-button').click();
  await page.waitForFunction(() => document.querySelector('[data-name="count"]').textContent === 'count: 3');
  await page.close();
});
