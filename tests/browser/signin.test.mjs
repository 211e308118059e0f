// A sign-in form built from a template: labels bound to their fields, the validator's
// verdict on an empty name, and a successful sign-in that rotates the page token.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useServerAndBrowser, widget } from './helpers.mjs';

const context = useServerAndBrowser(test);

test('template binds labels to fields and the validator refuses an empty name', async () => {
  const page = await context.browser.newPage();
  await page.goto(context.server.url);
  const userId = await widget(page, 'user').getAttribute('id');
  assert.equal(await page.locator(`label[for="${userId}"]`).textContent(), 'Usuario:');
  assert.equal(await widget(page, 'password').getAttribute('type'), 'password');
  assert.equal(await widget(page, 'password').getAttribute('placeholder'), 'Escriba clave');

  await widget(page, 'submit').click();
  await page.waitForFunction(() => document.querySelector('[data-name="info"]').textContent === 'Insertar nombre usuario');
  assert.match(await widget(page, 'user').getAttribute('class'), /is-invalid/);
  assert.equal(await widget(page, 'user').getAttribute('title'), 'This field cannot be empty');
  assert.equal(await widget(page, 'info').evaluate((element) => getComputedStyle(element).color), 'rgb(255, 0, 0)');
  assert.equal(await page.locator('.welcome').count(), 0);
  await page.close();
});

test('a valid name signs in by Enter, and events still work under the new token', async () => {
  const page = await context.browser.newPage();
  await page.goto(context.server.url);
  const tokenBefore = await page.locator('meta[name="webui-token"]').getAttribute('content');
  await widget(page, 'user').fill('<b>ana</b>');
  await widget(page, 'user').press('Enter');
  await page.waitForSelector('.welcome');
  await page.waitForFunction(() => document.querySelector('[data-name="template-enters"]').textContent === 'template enters: 1');
  // Plain text: the name is shown as typed, never as markup.
  assert.equal(await widget(page, 'info').textContent(), 'Bienvenido <b>ana</b>');
  assert.equal(await widget(page, 'info').locator('b').count(), 0);
  assert.doesNotMatch(await widget(page, 'user').getAttribute('class'), /is-invalid/);
  const tokenAfter = await page.locator('meta[name="webui-token"]').getAttribute('content');
  assert.notEqual(tokenAfter, tokenBefore);

  await widget(page, 'count-button').click();
  await page.waitForFunction(() => document.querySelector('[data-name="count"]').textContent === 'count: 1');
  await page.close();
});
