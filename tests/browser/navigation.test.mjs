// Internal paths: links change the path without a page load, the back button returns,
// the server can set a path, and a page opened with "?_=/path" starts there.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useServerAndBrowser, widget } from './helpers.mjs';

const context = useServerAndBrowser(test);

async function pathShows(page, path) {
  await page.waitForFunction((expected) => document.querySelector('[data-name="path"]').textContent === expected, path);
}

test('links and the back and forward buttons move through internal paths', async () => {
  const page = await context.browser.newPage();
  await page.goto(context.server.url);
  const pageId = await page.locator('meta[name="webui-page"]').getAttribute('content');
  await widget(page, 'link-a').click();
  await pathShows(page, '/a');
  await widget(page, 'link-b').click();
  await pathShows(page, '/b');
  assert.equal(new URL(page.url()).pathname, '/b');

  await page.goBack();
  await pathShows(page, '/a');
  assert.equal(new URL(page.url()).pathname, '/a');
  await page.goBack();
  await pathShows(page, '/');
  await page.goForward();
  await pathShows(page, '/a');
  // All of it happened inside the one page.
  assert.equal(await page.locator('meta[name="webui-page"]').getAttribute('content'), pageId);
  await page.close();
});

test('the server sets a path, and a page opened at a path starts there', async () => {
  const page = await context.browser.newPage();
  await page.goto(context.server.url);
  await widget(page, 'jump').click();
  await pathShows(page, '/c');
  assert.equal(new URL(page.url()).pathname, '/c');

  await page.goto(context.server.url + '?_=/b');
  assert.equal(await widget(page, 'path').textContent(), '/b');
  await page.goto(context.server.url + 'a');
  assert.equal(await widget(page, 'path').textContent(), '/a');
  await page.close();
});
