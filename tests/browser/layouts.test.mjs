// The kit's box layouts as Wt's: in a column every widget takes the column's width, and the
// width a widget was given counts only where the column is as wide as its content.
import test from 'node:test';
import assert from 'node:assert/strict';
import { dragBy, useServerAndBrowser, widget } from './helpers.mjs';

const context = useServerAndBrowser(test);

function width(page, name) {
  return widget(page, name).evaluate((element) => element.getBoundingClientRect().width);
}

// The content width of a column, inside the layout's margins.
function innerWidth(page, name) {
  return widget(page, name).evaluate((element) => {
    const style = getComputedStyle(element);
    return element.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  });
}

test('a widget in a column takes the column\'s width; a column sized by its content takes the widget\'s', async () => {
  const page = await context.browser.newPage();
  await page.goto(`${context.server.url}?layouts=1`);
  await widget(page, 'stretched-column-text').waitFor();
  // The column that is as wide as its content is as wide as its text asked.
  assert.equal(await width(page, 'sized-column-text'), 150);
  assert.equal(await innerWidth(page, 'sized-column'), 150);
  // The stretched column takes the rest of the row, and its text all of the column.
  const column = await innerWidth(page, 'stretched-column');
  assert.ok(column > 300, `the stretched column is ${column} pixels wide`);
  assert.equal(await width(page, 'stretched-column-text'), column);
  await page.close();
});

test('a dragged boundary sizes the widget before it, whatever width it asked for, and stays', async () => {
  const page = await context.browser.newPage();
  await page.goto(`${context.server.url}?layouts=1`);
  await widget(page, 'split-left').waitFor();
  assert.equal(await width(page, 'split-left'), 150);
  await dragBy(page, widget(page, 'split-row').locator('.webui-splitter'), 100, 0);
  await page.waitForFunction(() => document.querySelector('[data-name="split-left"]').getBoundingClientRect().width === 250);
  // Drawn again by the server, the row keeps the dragged size.
  await widget(page, 'split-replace').click();
  await widget(page, 'split-right').getByText('right 1').waitFor();
  assert.equal(await width(page, 'split-left'), 250);
  await page.close();
});

test('a hidden widget leaves its share of a column to the others until it is shown again', async () => {
  const page = await context.browser.newPage();
  await page.goto(`${context.server.url}?layouts=1`);
  const height = (name) => widget(page, name).evaluate((element) => element.getBoundingClientRect().height);
  await widget(page, 'stack-a').waitFor();
  assert.equal(await height('stack-a'), 150);
  assert.equal(await height('stack-c'), 150);
  await widget(page, 'stack-toggle').click();
  await widget(page, 'stack-b').waitFor();
  assert.equal(await height('stack-a'), 100);
  assert.equal(await height('stack-b'), 100);
  await widget(page, 'stack-toggle').click();
  await widget(page, 'stack-b').waitFor({ state: 'hidden' });
  assert.equal(await height('stack-c'), 150);
  await page.close();
});
