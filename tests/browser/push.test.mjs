// Work that does not start with a click on the page: a browser-driven timer that carries
// the current input value and stops, a push from another thread while the user is idle,
// a long handler that shows its progress and stops on Cancel, and an image from a memory
// resource that changes.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useServerAndBrowser, widget } from './helpers.mjs';

const context = useServerAndBrowser(test);

async function textOf(page, name) {
  return page.locator(`[data-name="${name}"]`).textContent();
}

async function matches(page, name, pattern) {
  await page.waitForFunction(([name, source]) => {
    const element = document.querySelector(`[data-name="${name}"]`);
    return element && new RegExp(source).test(element.textContent);
  }, [name, pattern.source]);
}

test('a timer ticks with the current input value and stops', async () => {
  const page = await context.browser.newPage();
  await page.goto(context.server.url);
  await widget(page, 'timer-input').fill('first');
  await widget(page, 'timer-start').click();
  await matches(page, 'timer-report', /^ticks: \d+ first$/);
  await widget(page, 'timer-input').fill('second');
  await matches(page, 'timer-report', /^ticks: \d+ second$/);
  await widget(page, 'timer-stop').click();
  await page.waitForTimeout(300);  // a tick already in flight may still land
  const stopped = await textOf(page, 'timer-report');
  await page.waitForTimeout(800);
  assert.equal(await textOf(page, 'timer-report'), stopped);
  await page.close();
});

test('an update posted from another thread reaches an idle page over the push stream', async () => {
  const page = await context.browser.newPage();
  const streams = [];
  page.on('request', (request) => { if (request.url().includes('/_push')) streams.push(request.url()); });
  await page.goto(context.server.url);
  assert.equal(streams.length, 0);  // no stream while updates are off
  await widget(page, 'push-later').click();
  await matches(page, 'pushed', /^pushed: waiting$/);
  await matches(page, 'pushed', /^pushed: from another thread$/);
  assert.equal(streams.length, 1);
  await page.close();
});

test('a long handler shows its progress and a Cancel click stops it', async () => {
  const page = await context.browser.newPage();
  await page.goto(context.server.url);
  await widget(page, 'long-run').click();
  await matches(page, 'progress-step', /^step ([3-9]|\d\d+)$/);
  await widget(page, 'progress-cancel').click();
  await matches(page, 'progress-report', /^progress: cancelled at \d+$/);
  const at = Number((await textOf(page, 'progress-report')).split(' ').pop());
  assert.ok(at >= 3 && at < 200, `stopped at ${at}`);
  await widget(page, 'progress').waitFor({ state: 'detached' });
  await page.close();
});

test('an image from a memory resource is shown and changes with its data', async () => {
  const page = await context.browser.newPage();
  await page.goto(context.server.url);
  const image = widget(page, 'image');
  await page.waitForFunction(() => document.querySelector('[data-name="image"]').naturalWidth === 1);
  const before = await image.getAttribute('src');
  assert.match(before, /\/_res\/[^/]+\/[^/]+\/0\/pixel\.png$/);
  await widget(page, 'image-change').click();
  await page.waitForFunction(() => document.querySelector('[data-name="image"]').naturalWidth === 2);
  assert.match(await image.getAttribute('src'), /\/1\/pixel\.png$/);
  await page.close();
});
