// Events for widgets that are gone change nothing and break nothing; a button that
// removes itself in its own click handler is safe.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useServerAndBrowser, widget } from './helpers.mjs';

const context = useServerAndBrowser(test);

test('a click on a removed widget is dropped and the page goes on', async () => {
  const page = await context.browser.newPage();
  await page.goto(context.server.url);
  await widget(page, 'victim').click();
  await page.waitForFunction(() => document.querySelector('[data-name="victim-clicks"]').textContent === 'victim clicks: 1');
  const copy = await widget(page, 'victim').evaluate((element) => element.outerHTML);

  await widget(page, 'remove-victim').click();
  await page.waitForFunction(() => !document.querySelector('[data-name="victim"]'));
  // Put the old element back, as a late or replayed event would come, and click it.
  await page.evaluate((html) => {
    const holder = document.createElement('div');
    holder.innerHTML = html;
    const ghost = holder.firstElementChild;
    document.body.appendChild(ghost);
    htmx.process(ghost);
  }, copy);
  const replies = [];
  page.on('response', (response) => { if (response.url().endsWith('/_ev')) replies.push(response.status()); });
  await widget(page, 'victim').click();
  // Events queue in order, so once the count shows, the ghost's click has been answered.
  await widget(page, 'count-button').click();
  await page.waitForFunction(() => document.querySelector('[data-name="count"]').textContent === 'count: 1');
  assert.equal(await widget(page, 'victim-clicks').textContent(), 'victim clicks: 1');
  assert.ok(replies.every((status) => status === 200), `replies: ${replies}`);
  await page.close();
});

test('a button that removes itself from its own click', async () => {
  const page = await context.browser.newPage();
  await page.goto(context.server.url);
  await widget(page, 'remove-me').click();
  await page.waitForSelector('[data-name="removed"]');
  assert.equal(await widget(page, 'remove-me').count(), 0);
  await widget(page, 'count-button').click();
  await page.waitForFunction(() => document.querySelector('[data-name="count"]').textContent === 'count: 1');
  await page.close();
});
