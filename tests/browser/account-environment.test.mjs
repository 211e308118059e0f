// The environment page: the station configuration, the request's parameters and the client
// for an administrator, passwords masked; an operator gets only the header.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WINDOW_SIZES, assertScreen, saveScreenshot, startBrowser } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, signIn, startProgram, testData } from './qmv-helpers.mjs';
import { byName, writeStation } from './account-helpers.mjs';

const data = makeDataFolder();
let server;
let browser;

test.before(async () => {
  writeStation(data, 2525);
  server = await startProgram(data, { env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD } });
  browser = await startBrowser();
  testData(data, 'user', 'olga', 'Secret-olga1', 'operator');
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  data.remove();
});

// Every row of the view as [name, value], drawn window by window from the top to the end.
async function tableRows(page) {
  const view = byName(page, 'qmk_env_view');
  await view.locator('[data-r="0"]').waitFor();
  const rows = new Map();
  for (;;) {
    for (const row of await view.locator('[data-r]').all()) {
      const index = Number(await row.getAttribute('data-r'));
      rows.set(index, [
        (await row.locator('[data-c="0"]').textContent()).trim(),
        (await row.locator('[data-c="1"]').textContent()).trim(),
      ]);
    }
    const done = await view.evaluate((element) => element.scrollTop + element.clientHeight >= element.scrollHeight - 1);
    if (done) break;
    const last = Math.max(...rows.keys());
    await view.evaluate((element) => { element.scrollTop += element.clientHeight; });
    await page.waitForFunction(
      (seen) => [...document.querySelectorAll('[data-name="qmk_env_view"] [data-r]')].some((r) => Number(r.dataset.r) > seen),
      last,
      { timeout: 10000 },
    ).catch(() => {});
  }
  return [...rows.keys()].sort((a, b) => a - b).map((index) => rows.get(index));
}

test('an administrator sees the environment with passwords masked', async () => {
  const page = await browser.newPage();
  await page.goto(server.url + '?_=/environment&x=1&lang=en&x=2&pwd=hunter2');
  await signIn(page, 'admin', ADMIN_PASSWORD);
  const rows = await tableRows(page);
  const names = rows.map(([name]) => name);
  const value = (name) => rows.find(([row]) => row === name)?.[1];

  assert.deepEqual(names.slice(0, 3), ['current_config_file', 'installation_directory', 'program_data_dir']);
  assert.match(value('current_config_file'), /varn_station\.xml$/);
  assert.equal(value('station_admin_smtp_Server'), '127.0.0.1');
  assert.equal(value('station_admin_smtp_Port'), '2525');
  assert.equal(value('dts_password'), '******************');
  const start = names.indexOf('capture_dateformat');
  assert.deepEqual(rows.slice(start + 1, start + 6), [
    ['_', '/environment'],
    ['lang', 'en'],
    ['pwd', '******************'],
    ['x', '1'],
    ['x', '2'],
  ]);
  assert.deepEqual(names.slice(-3), ['environment.clientAddress', 'environment.hostName', 'Headers.Accept-Language']);
  assert.equal(value('environment.clientAddress'), '127.0.0.1');
  assert.ok(!rows.some(([, text]) => text.includes('hunter2')));
  await page.close();
});

test('the environment page fills the window under the header at each size', async () => {
  const page = await browser.newPage();
  await page.goto(server.url + '?_=/environment');
  await signIn(page, 'admin', ADMIN_PASSWORD);
  await byName(page, 'qmk_env_view').locator('[data-r="0"]').waitFor();
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    await assertScreen(page, { header: byName(page, 'qmk_header'), table: byName(page, 'qmk_env_view') }, { fill: false });
    // The table takes the height under the header and scrolls its rows itself.
    const table = await byName(page, 'qmk_env_view').boundingBox();
    assert.ok(table.y + table.height >= size.height - 20, `the table reaches the window's foot: ${JSON.stringify(table)}`);
    const scrolls = await byName(page, 'qmk_env_view').evaluate((element) => element.scrollHeight > element.clientHeight);
    assert.ok(scrolls, 'the rows scroll within the table');
    await saveScreenshot(page, 'environment');
  }
  await page.close();
});

test('an operator opening the environment gets only the header', async () => {
  const page = await browser.newPage();
  await page.goto(server.url + '?_=/environment');
  await signIn(page, 'olga', 'Secret-olga1');
  await byName(page, 'qmk_header').waitFor();
  assert.equal(await byName(page, 'qmk_env_view').count(), 0);
  await page.close();
});
