// What a person types reaches the field it was typed in, in order, while the server answers
// every event 300 ms late and draws the whole form again on each key release: Tab moves on
// at once, a value the server writes back keeps the keys typed after it, one Enter is one
// action, a server that cannot be reached is shown and what was typed goes once it answers,
// and a page left alone longer than the bootstrap time-out still works.
import test from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startBrowser, startServer, widget } from './helpers.mjs';
import { slowServerArgs, typeLikePerson, waitForQuiet } from './typing-helpers.mjs';

// A bootstrap time-out of 2 s, so that a page left alone outlives it.
function shortBootstrapConfig() {
  const folder = mkdtempSync(path.join(tmpdir(), 'webui-typing-'));
  const file = path.join(folder, 'wt_config.xml');
  writeFileSync(file, '<webui><bootstrap-timeout>2</bootstrap-timeout></webui>');
  return file;
}

const context = { server: null, browser: null };
test.before(async () => {
  context.server = await startServer([...slowServerArgs(300), `--config=${shortBootstrapConfig()}`]);
  context.browser = await startBrowser();
});
test.after(async () => {
  if (context.browser) await context.browser.close();
  if (context.server) await context.server.stop();
});

async function openForm() {
  const page = await context.browser.newPage({ viewport: { width: 1280, height: 720 } });
  await page.goto(`${context.server.url}form`);
  await widget(page, 'ref').waitFor();
  await page.waitForFunction(() => document.activeElement && document.activeElement.dataset.name === 'ref');
  return page;
}

const fieldValues = (page) => page.evaluate(() =>
  ['ref', 'date', 'note', 'code'].map((name) => document.querySelector(`[data-name="${name}"]`).value));

test('keys typed with Tab between fields land in their fields, in order, at 30 ms a key', async () => {
  const page = await openForm();
  await typeLikePerson(page, 'F-2024-001\t15/03/2024\tuno dos tres\tab-12x', { delay: 30 });
  // The first three at once, as typed: the server writes none of them back.
  assert.deepEqual((await fieldValues(page)).slice(0, 3), ['F-2024-001', '15/03/2024', 'uno dos tres']);
  await waitForQuiet(page);
  // The server's capital letters and the person's keys together, nothing lost.
  assert.deepEqual(await fieldValues(page), ['F-2024-001', '15/03/2024', 'uno dos tres', 'AB-12X']);
  assert.equal(await page.evaluate(() => document.activeElement.dataset.name), 'code');
  await page.close();
});

test('pasted text and edits while events are on their way are kept', async () => {
  const page = await openForm();
  await typeLikePerson(page, 'x{Control+a}{Backspace}v1 tere', { delay: 80 });
  await page.keyboard.insertText(' pegado');
  await waitForQuiet(page);
  assert.equal(await widget(page, 'ref').inputValue(), 'v1 tere pegado');
  await page.close();
});

test('one Enter is one action: the release in the next record does not validate it', async () => {
  const page = await openForm();
  await typeLikePerson(page, 'A1\tB2', { delay: 30 });
  await widget(page, 'validate').focus();
  await page.keyboard.down('Enter');
  // The validation moves the focus to the next record's first field while the key is held.
  await page.waitForFunction(() => document.activeElement && document.activeElement.dataset.name === 'ref',
    null, { timeout: 10000 });
  await page.keyboard.up('Enter');
  await waitForQuiet(page);
  assert.equal(await widget(page, 'validations').textContent(), 'validations: 1');
  assert.equal(await widget(page, 'stored').textContent(), 'A1|B2||');
  await page.close();
});

test('a server that cannot be reached is shown, and what was typed meanwhile goes once it answers', async () => {
  const page = await openForm();
  let refusing = true;
  await page.route('**/_ev', (route) => (refusing ? route.abort('connectionrefused') : route.continue()));
  await typeLikePerson(page, 'sin red', { delay: 30 });
  const notice = page.locator('#webui-offline');
  await notice.waitFor({ state: 'visible' });
  assert.match(await notice.textContent(), /cannot be reached/);
  refusing = false;
  await notice.waitFor({ state: 'hidden', timeout: 20000 });
  await waitForQuiet(page);
  await typeLikePerson(page, '\n', { delay: 30 });
  await page.waitForFunction(() => document.querySelector('[data-name="validations"]').textContent === 'validations: 1');
  assert.equal(await widget(page, 'stored').textContent(), 'sin red|||');
  await page.close();
});

test('a page that ran is kept past the bootstrap time-out without any event of the person', async () => {
  const page = await openForm();
  await page.waitForTimeout(3000);  // longer than the 2 s bootstrap time-out of this server
  await typeLikePerson(page, 'tarde\n', { delay: 30 });
  await page.waitForFunction(() => document.querySelector('[data-name="validations"]').textContent === 'validations: 1');
  assert.equal(await widget(page, 'stored').textContent(), 'tarde|||');
  await page.close();
});
