// The currency translation table, opened from the mapping dialog's "Monedas": pairs added,
// renamed, cleared, refused and deleted, each stored at once.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { assertVisible, saveScreenshot } from './helpers.mjs';
import {
  answer, cell, openMapping, screenLines, signIn, type, useMappingServer, widget, YES,
} from './xls-mapping-helpers.mjs';

const context = useMappingServer(test);

async function openCurrencies(page) {
  await openMapping(page, 4);
  await widget(page, 'xls_currencies').click();
  await widget(page, 'currency_table').waitFor();
}

async function closeCurrencies(page) {
  await widget(page, 'currency_accept').click();
  await widget(page, 'currency_dialog').waitFor({ state: 'detached' });
  await widget(page, 'xls_cancel').click();
  await widget(page, 'xls_mapping').waitFor({ state: 'detached' });
}

async function add(page, src, trans) {
  await widget(page, 'currency_src').fill(src);
  await widget(page, 'currency_trans').fill(trans);
  await widget(page, 'currency_add').click();
}

// Waits until the table shows these rows.
async function rowsAre(page, rows) {
  await page.waitForFunction((expected) => {
    const shown = Array.from(document.querySelectorAll('[data-name="currency_table"] .webui-tv-rows [data-r]'))
      .map((row) => Array.from(row.querySelectorAll('[data-c]')).map((c) => c.textContent.trim()));
    return JSON.stringify(shown) === JSON.stringify(expected);
  }, rows);
}

function edit(page, src, column, text) {
  return type(page, src, column, text, 'currency_table');
}

test('pairs are added, renamed, cleared, refused with the reason and deleted', async () => {
  const { page, close } = await signIn(context);
  await openCurrencies(page);
  assert.match(await widget(page, 'currency_dialog').locator('.modal-title').textContent(), /Conversions/);
  assert.ok(await widget(page, 'currency_delete').isDisabled());
  await add(page, 'USD', '');
  assert.equal(await answer(page, 'Required'), 'Required:');
  await add(page, 'USD', 'US$');
  await add(page, 'EUR', '€');
  await rowsAre(page, [['EUR', '€'], ['USD', 'US$']]);
  assert.equal(await widget(page, 'currency_src').inputValue(), '');
  await saveScreenshot(page, 'xls-currency');
  await assertVisible(widget(page, 'currency_add'), 'Añadir');

  // A renamed key keeps addressing its row; an emptied search text is stored as NULL.
  await edit(page, 'USD', 0, 'USX');
  await edit(page, 'USX', 1, 'U$S');
  await edit(page, 'EUR', 1, '');
  await rowsAre(page, [['EUR', ''], ['USX', 'U$S']]);

  // A key that exists is refused with the database's reason; the fields keep their text.
  await add(page, 'EUR', 'euro');
  assert.match(await answer(page, 'Description'), /^Source : varnsys_xls_currency_trans -Description : .+/);
  assert.equal(await widget(page, 'currency_src').inputValue(), 'EUR');

  // The click selects the row and opens its cell's editor; Escape ends the edit (an Escape
  // before the editor is there is the dialog's and closes it).
  await cell(page, 'currency_table', 'EUR', 0).click();
  const editor = widget(page, 'currency_table').locator('.webui-tv-rows input');
  await editor.waitFor();
  await editor.press('Escape');
  await editor.waitFor({ state: 'detached' });
  await page.waitForFunction(() => !document.querySelector('[data-name="currency_delete"]').disabled);
  await widget(page, 'currency_delete').click();
  assert.equal(await answer(page, 'delete', YES), "Do you want to delete the configuration 'EUR'?");
  await rowsAre(page, [['USX', 'U$S']]);
  await closeCurrencies(page);

  assert.deepEqual(await screenLines(page, 'show_currencies'), [
    'USX|U$S',
    '--',
    'varnsys_xls_currency_trans src set to: USX|',
    'varnsys_xls_currency_trans src set to: USX|',
    'varnsys_xls_currency_trans src set to: EUR|',
    'varnsys_xls_currency_trans|ID: EUR',
  ]);
  await close();
});

test('an emptied search text is stored as NULL', async () => {
  const { page, close } = await signIn(context);
  await openCurrencies(page);
  await add(page, 'GBP', '£');
  await rowsAre(page, [['GBP', '£'], ['USX', 'U$S']]);
  await edit(page, 'GBP', 1, '');
  await rowsAre(page, [['GBP', ''], ['USX', 'U$S']]);
  await closeCurrencies(page);
  const lines = await screenLines(page, 'show_currencies');
  assert.deepEqual(lines.slice(0, 2), ['GBP|NULL', 'USX|U$S']);
  await close();
});
