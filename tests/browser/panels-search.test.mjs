// The master-key search on the panels test server: failed validations and validated
// documents per key of the fixture batch "Claves\MK001" (two documents of "P1", one failed,
// one failed and then passed; one passed of "P2"), highest first, and the filter that leaves
// one key's documents.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WINDOW_SIZES, assertVisible, saveScreenshot, signInAs, useTestServer, widget } from './helpers.mjs';
import { startSessionTestServer } from './test-server.mjs';

const context = useTestServer(test, () => startSessionTestServer(['webserver', 'panels', 'panels_test_server'], {
  prefix: 'varn-panels-',
  name: 'panels test server',
  timeout: 15000,
  extraEnv: { LC_ALL: 'C' },
}));

function open() {
  return signInAs(context, 'ana', (page) => widget(page, 'open_search'));
}

// The rows of the key table as "key count".
function rows(page) {
  return widget(page, 'qmk_search_keys').locator('.webui-tv-row').evaluateAll((all) => all.map((row) =>
    [...row.querySelectorAll('.webui-tv-cell')].map((cell) => cell.textContent.trim()).join(' ')));
}

async function rowsBecome(page, expected) {
  await page.waitForFunction((want) => {
    const shown = [...document.querySelectorAll('[data-name="qmk_search_keys"] .webui-tv-row')]
      .map((row) => [...row.querySelectorAll('.webui-tv-cell')].map((cell) => cell.textContent.trim()).join(' '));
    return JSON.stringify(shown) === JSON.stringify(want);
  }, expected);
}

test('errors and documents per key, highest first; closing changes nothing', async () => {
  const { page, close } = await open();
  await widget(page, 'open_search').click();
  const dialog = widget(page, 'qmk_search_panel');
  await dialog.waitFor();
  await rowsBecome(page, ['P1 2']);
  assert.match(await dialog.textContent(), /Key/);
  assert.match(await dialog.textContent(), /Errors/);
  // The browser keeps the line break of the title as one newline.
  assert.match(await widget(page, 'qmk_search_errors').getAttribute('title'), /^Errors by\r?\nProveedor$/);
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    for (const name of ['qmk_search_errors', 'qmk_search_docs', 'qmk_search_apply'])
      await assertVisible(widget(page, name), `${name} at ${size.width}x${size.height}`);
    // The keys' table is wider than the dialog's body, which scrolls it: its first cell is in sight.
    await assertVisible(widget(page, 'qmk_search_keys').locator('.webui-tv-cell').first(),
      `qmk_search_keys at ${size.width}x${size.height}`);
    await saveScreenshot(page, 'master-key-search');
  }
  await widget(page, 'qmk_search_docs').click();
  // One row per key with its documents, however often each was validated.
  await rowsBecome(page, ['P1 2', 'P2 1']);
  assert.match(await dialog.textContent(), /Documents/);
  // Nothing selected: the dialog stays.
  await widget(page, 'qmk_search_apply').click();
  await dialog.waitFor();
  await widget(page, 'qmk_search_close').click();
  await dialog.waitFor({ state: 'hidden' });
  assert.equal(await widget(page, 'search_result').textContent(), 'closed');
  assert.equal(await widget(page, 'visible_keys').textContent(), 'P1,P1,P2,-');
  await close();
});

test('"Filter documents" leaves only the chosen key\'s documents; a double click applies at once', async () => {
  const { page, close } = await open();
  await widget(page, 'open_search').click();
  await rowsBecome(page, ['P1 2']);
  await widget(page, 'qmk_search_keys').locator('.webui-tv-row').first().locator('.webui-tv-cell').first().click();
  await widget(page, 'qmk_search_apply').click();
  await widget(page, 'qmk_search_panel').waitFor({ state: 'hidden' });
  assert.equal(await widget(page, 'search_result').textContent(), 'applied');
  assert.equal(await widget(page, 'visible_keys').textContent(), 'P1,P1');

  await widget(page, 'open_search').click();
  await widget(page, 'qmk_search_docs').click();
  await rowsBecome(page, ['P1 2', 'P2 1']);
  await widget(page, 'qmk_search_keys').locator('.webui-tv-row').nth(1).locator('.webui-tv-cell').first().dblclick();
  await widget(page, 'qmk_search_panel').waitFor({ state: 'hidden' });
  assert.equal(await widget(page, 'visible_keys').textContent(), 'P2');
  await close();
});
