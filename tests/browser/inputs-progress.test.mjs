// A progress bar moved by a long handler that lets each step out with processEvents():
// the browser sees the values in between, not only the end.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useServerAndBrowser, widget } from './helpers.mjs';

const context = useServerAndBrowser(test);

test('a long handler shows intermediate values before the end', async () => {
  const page = await context.browser.newPage();
  await page.goto(`${context.server.url}inputs`);
  const bar = widget(page, 'bar');
  assert.equal(await bar.textContent(), '0 %');
  // Record every text the bar shows while the handler runs.
  await page.evaluate(() => {
    window.seenTexts = [];
    const record = () => {
      const text = document.querySelector('[data-name="bar"]').textContent;
      if (window.seenTexts.at(-1) !== text) window.seenTexts.push(text);
      requestAnimationFrame(record);
    };
    record();
  });
  await widget(page, 'bar-run').click();
  await page.waitForFunction(() => document.querySelector('[data-name="bar"]').textContent === '100 %');
  const seen = await page.evaluate(() => window.seenTexts);
  const between = seen.filter((text) => text !== '0 %' && text !== '100 %');
  assert.ok(between.length >= 3, `values in between: ${seen.join(', ')}`);
  assert.equal(await bar.locator('.progress-bar').getAttribute('aria-valuenow'), '10');
  assert.match(await bar.locator('.progress-bar').getAttribute('style'), /width:100.00%/);
  await page.close();
});
