// Accelerator keys reach the application while typing into a field still types, with the
// defaults of the handled keys prevented; a scroll area reports its scrolling and its size
// and is scrolled from the server.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useServerAndBrowser, widget } from './helpers.mjs';

const context = useServerAndBrowser(test);

async function openPage() {
  const page = await context.browser.newPage();
  await page.goto(`${context.server.url}menus`);
  await widget(page, 'report').waitFor({ state: 'attached' });
  // Whether the page prevented each key-down's default, seen after every handler ran.
  await page.evaluate(() => {
    window.keyDefaults = [];
    window.addEventListener('keydown', (event) => window.keyDefaults.push([event.key, event.defaultPrevented]));
  });
  return page;
}

async function reportIs(page, text) {
  await page.waitForFunction((text) => document.querySelector('[data-name="report"]').textContent === text, text);
}

test('F5 and Ctrl+ArrowRight fire on the application while typing into a line edit still types', async () => {
  const page = await openPage();
  const field = widget(page, 'typing');
  await field.click();
  await page.keyboard.type('ab');
  await page.keyboard.press('Control+ArrowRight');
  await reportIs(page, 'key 39 ctrl');
  await page.keyboard.press('F5');
  await reportIs(page, 'key 116');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.type('c');
  assert.equal(await field.inputValue(), 'acb');
  const defaults = await page.evaluate(() => window.keyDefaults);
  assert.deepEqual(defaults.filter(([key]) => key !== 'Control'), [
    ['a', false], ['b', false], ['ArrowRight', true], ['F5', true], ['ArrowLeft', false], ['c', false],
  ]);
  await page.close();
});

async function sizeReported(page, area) {
  const [width, height] = await area.evaluate((element) => [element.clientWidth, element.clientHeight]);
  await page.waitForFunction((text) => document.querySelector('[data-name="size-report"]').textContent === text,
    `size ${width}x${height}`);
}

test('a scroll area reports its scroll and its size, and the server scrolls it', async () => {
  const page = await openPage();
  const area = widget(page, 'scroll');
  await sizeReported(page, area);
  await area.evaluate((element) => { element.style.width = '300px'; });
  await sizeReported(page, area);
  await area.evaluate((element) => element.scrollTo(50, 200));
  await page.waitForFunction(() => /^scroll 50,200 \d+x\d+$/.test(document.querySelector('[data-name="report"]').textContent));
  const [width, height] = await area.evaluate((element) => [element.clientWidth, element.clientHeight]);
  await reportIs(page, `scroll 50,200 ${width}x${height}`);
  await widget(page, 'scroll-down').click();
  await reportIs(page, 'moved 300');
  await page.waitForFunction(() => document.querySelector('[data-name="scroll"]').scrollTop === 300);
  await page.close();
});
