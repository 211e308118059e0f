// Mouse drags: a thumbnail dropped on another reports its source and where it fell, the
// hover class marks the target while the drag is over it; table rows dropped on a tree
// node reach the node's drop with the selection as source; a header edge dragged wider
// fires columnResized with the new width.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useServerAndBrowser, widget } from './helpers.mjs';

const context = useServerAndBrowser(test);

async function openPage() {
  // Tall enough to show the whole test page (charts above the thumbnails and tables).
  const page = await context.browser.newPage({ viewport: { width: 1280, height: 2600 } });
  await page.goto(`${context.server.url}paint`);
  await widget(page, 'users').locator('[data-r="0"]').waitFor();
  return page;
}

async function center(locator) {
  const box = await locator.boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2, box };
}

async function dragFromTo(page, from, to, steps = 8) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps });
}

function reported(page, text) {
  return page.waitForFunction((expected) => document.querySelector('[data-name="report"]').textContent === expected, text);
}

test('a thumbnail dropped on another reports its source and the half it fell on', async () => {
  const page = await openPage();
  const from = await center(widget(page, 'thumb-1'));
  const target = await center(widget(page, 'thumb-2'));
  await dragFromTo(page, from, { x: target.x, y: target.box.y + 30 });
  assert.ok(await widget(page, 'thumb-2').evaluate((element) => element.classList.contains('img_drop_target_hover')));
  assert.equal(await page.locator('.webui-drag-ghost img').count(), 1);  // only the drag image moves
  await page.mouse.up();
  await reported(page, 'moved thumb-1 onto thumb-2 after');
  assert.equal(await page.locator('.webui-drag-ghost').count(), 0);
  assert.ok(!(await widget(page, 'thumb-2').evaluate((element) => element.classList.contains('img_drop_target_hover'))));
  await dragFromTo(page, target, { x: from.x, y: from.box.y + 5 });
  await page.mouse.up();
  await reported(page, 'moved thumb-2 onto thumb-1 before');
  await page.close();
});

test('table rows dropped on a tree node reach it with the selection, last row first', async () => {
  const page = await openPage();
  const users = widget(page, 'users');
  await users.locator('[data-r="1"] [data-c="0"]').click();
  await users.locator('[data-r="3"] [data-c="0"]').click({ modifiers: ['Control'] });
  await users.locator('[data-r="3"].table-active').waitFor();
  const role = widget(page, 'roles').locator('[data-r="1"]');
  await dragFromTo(page, await center(users.locator('[data-r="3"] [data-c="0"]')), await center(role));
  await page.mouse.up();
  await reported(page, 'role 2 got id3,id1');
  // An unselected row is selected when its drag starts and is then the whole selection.
  await dragFromTo(page, await center(users.locator('[data-r="4"] [data-c="0"]')),
    await center(widget(page, 'roles').locator('[data-r="0"]')));
  await page.mouse.up();
  await reported(page, 'role 1 got id4');
  assert.equal(await users.locator('.table-active').count(), 1);
  await page.close();
});

test('dragging a header edge resizes the column and fires columnResized', async () => {
  const page = await openPage();
  const users = widget(page, 'users');
  const handle = users.locator('.webui-tv-header [data-rs="1"]');
  const start = await center(handle);
  await dragFromTo(page, start, { x: start.x + 40, y: start.y }, 4);
  await page.mouse.up();
  await reported(page, 'resized 1=190');
  await page.waitForFunction(() =>
    document.querySelector('[data-name="users"] [data-r="0"] [data-c="1"]').getBoundingClientRect().width === 190);
  // The click that ended the drag did not sort: the first row is still "user 0".
  assert.equal(await users.locator('[data-r="0"] [data-c="0"]').textContent(), 'user 0');
  await page.close();
});
