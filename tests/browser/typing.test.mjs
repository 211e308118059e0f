// Typing into a line edit while the server re-renders its sibling on every keystroke
// loses no keystroke and keeps the caret in the field.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useServerAndBrowser, widget } from './helpers.mjs';

const context = useServerAndBrowser(test);

test('no keystroke is lost while a sibling re-renders', async () => {
  const page = await context.browser.newPage();
  await page.goto(context.server.url);
  const text = 'the quick brown fox jumps over the lazy dog 0123456789';
  await widget(page, 'typing').click();
  await page.keyboard.type(text, { delay: 5 });
  await page.waitForFunction(
    (expected) => document.querySelector('[data-name="echo"]').textContent === expected, text, { timeout: 15000 });
  assert.equal(await widget(page, 'typing').inputValue(), text);
  const focused = await page.evaluate(() => document.activeElement.dataset.name);
  assert.equal(focused, 'typing');
  await page.close();
});
