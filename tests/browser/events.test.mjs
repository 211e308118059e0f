// Browser events reach their signals with their details: key codes, focus and blur, mouse
// coordinates inside the widget; and a call into one of our static scripts answers through
// a scripted signal, with no script text ever sent.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useServerAndBrowser, widget } from './helpers.mjs';

const context = useServerAndBrowser(test);

async function shows(page, name, text) {
  await page.waitForFunction(([name, text]) => document.querySelector(`[data-name="${name}"]`).textContent === text,
    [name, text]);
}

test('key codes, focus and blur reach their signals', async () => {
  const page = await context.browser.newPage();
  await page.goto(context.server.url);
  await widget(page, 'keys').focus();
  await shows(page, 'key-report', 'focussed');
  await page.keyboard.press('ArrowDown');
  await shows(page, 'key-report', 'key: 40');
  await page.keyboard.press('Escape');
  await shows(page, 'key-report', 'key: 27');
  await widget(page, 'count-button').focus();
  await shows(page, 'key-report', 'blurred');
  await page.close();
});

test('a click reports where it hit the widget', async () => {
  const page = await context.browser.newPage();
  await page.goto(context.server.url);
  await widget(page, 'pad').click({ position: { x: 30, y: 20 } });
  await shows(page, 'mouse-report', '30,20');
  await page.close();
});

test('choosing in a combo box reports the index and the text', async () => {
  const page = await context.browser.newPage();
  await page.goto(context.server.url);
  await widget(page, 'languages').selectOption({ label: 'Portuguese-br' });
  await shows(page, 'chosen', 'activated 2 Portuguese-br');
  await page.close();
});

test('a named script function is called with data and answers through a scripted signal', async () => {
  const page = await context.browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  await page.goto(context.server.url);
  await widget(page, 'call-script').click();
  await shows(page, 'scripted', 'marked <hello> 42');
  assert.equal(await page.locator('body').getAttribute('data-mark'), '<hello>');
  assert.deepEqual(errors, []);  // in particular no policy violation
  await page.close();
});

test('a script required by an event runs before the calls of the same reply', async () => {
  const page = await context.browser.newPage();
  const warnings = [];
  page.on('console', (message) => warnings.push(message.text()));
  await page.goto(context.server.url);
  await widget(page, 'require-late').click();
  await shows(page, 'scripted', 'marked late 7');
  assert.ok(!warnings.some((text) => text.includes('no script function')), warnings.join('\n'));
  await page.close();
});
