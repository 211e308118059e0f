// The tree view draws children only under expanded nodes; a folder loads its children
// on its first expansion, and a click on a node selects it.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useServerAndBrowser, widget } from './helpers.mjs';

const context = useServerAndBrowser(test);

async function reportIs(page, text) {
  await page.waitForFunction((text) => document.querySelector('[data-name="tree-report"]').textContent === text, text);
}

test('a folder loads its children lazily, once, and a click selects a node', async () => {
  const page = await context.browser.newPage();
  await page.goto(`${context.server.url}?views=1`);
  const tree = widget(page, 'tree-view');
  const node = (text) => tree.locator('.webui-tree-node', { hasText: text });
  await node('Folder').waitFor();
  assert.equal(await node('loading').count(), 0);
  await node('Folder').locator('.webui-tree-toggle').click();
  await node('child 3').waitFor();
  await reportIs(page, 'loaded Folder;');
  assert.equal(await node('loading').count(), 0);
  await node('Folder').locator('.webui-tree-toggle').click();
  await node('child 1').waitFor({ state: 'detached' });
  await node('Folder').locator('.webui-tree-toggle').click();
  await node('child 2').click();
  await reportIs(page, 'selected child 2');
  assert.ok(await tree.locator('.webui-tree-node.table-active', { hasText: 'child 2' }).isVisible());
  await page.close();
});
