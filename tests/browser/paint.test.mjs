// Painted widgets: the drawing commands reach the canvas (pixels read back), a repaint
// after update() happens once per reply, a click reports the widget position, and a
// widget without a size of its own is painted at the size the page gave it.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useServerAndBrowser, widget } from './helpers.mjs';

const context = useServerAndBrowser(test);

async function openPaint() {
  const page = await context.browser.newPage();
  await page.goto(`${context.server.url}paint`);
  await widget(page, 'painted').locator('canvas[data-painted]').waitFor({ state: 'attached' });
  return page;
}

function pixel(page, name, x, y) {
  return widget(page, name).locator('canvas').evaluate((canvas, [px, py]) => {
    const data = canvas.getContext('2d').getImageData(px, py, 1, 1).data;
    return [data[0], data[1], data[2], data[3]];
  }, [x, y]);
}

test('the painter draws rectangles, ellipses, lines and images on the canvas', async () => {
  const page = await openPaint();
  const canvas = widget(page, 'painted').locator('canvas');
  assert.equal(await canvas.getAttribute('id'), 'c' + (await widget(page, 'painted').getAttribute('id')));
  assert.deepEqual(await pixel(page, 'painted', 30, 30), [200, 0, 0, 255]);      // rectangle
  assert.deepEqual(await pixel(page, 'painted', 90, 30), [0, 0, 255, 255]);      // ellipse
  assert.deepEqual(await pixel(page, 'painted', 190, 95), [220, 234, 252, 255]); // background
  assert.deepEqual(await pixel(page, 'painted', 160, 20), [0, 0, 255, 255]);     // image
  const line = await pixel(page, 'painted', 100, 80);
  assert.ok(line[0] < 150 && line[3] === 255, `line pixel ${line}`);  // half covered: antialiased
  await page.close();
});

test('update() repaints once per reply and a click reports the position on the canvas', async () => {
  const page = await openPaint();
  assert.equal(await widget(page, 'paint-count').textContent(), 'paints: 1');
  await widget(page, 'recolor').click();
  await page.waitForFunction(() => document.querySelector('[data-name="paint-count"]').textContent === 'paints: 2');
  await widget(page, 'painted').locator('canvas[data-painted]').waitFor({ state: 'attached' });
  assert.deepEqual(await pixel(page, 'painted', 30, 30), [0, 160, 0, 255]);
  await widget(page, 'painted').click({ position: { x: 37, y: 21 } });
  await page.waitForFunction(() => document.querySelector('[data-name="report"]').textContent === 'clicked 37,21');
  await page.close();
});

test('a painted widget without a size is painted at the size the page gives it', async () => {
  const page = await openPaint();
  await page.waitForFunction(() => document.querySelector('[data-name="auto-size"]').textContent === 'size 300x80');
  await page.waitForFunction(() => {
    const canvas = document.querySelector('[data-name="painted-auto"] canvas');
    return canvas.dataset.painted && canvas.width === 300 && canvas.height === 80;
  });
  assert.deepEqual(await pixel(page, 'painted-auto', 299, 79), [0, 0, 200, 255]);
  await page.close();
});
