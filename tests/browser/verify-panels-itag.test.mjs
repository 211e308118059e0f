// The workspace's Zaredor-Udu panel and the value suggestions of list fields on the fixture
// batch "Etiquetas\IT001" (see programs/tests/itag_testdata.h): the headers and sections of
// the three scopes, the filter, folding, deleting, switching with its activity row, the
// reading switch, re-enabling an ignored key, 60 tags giving 41 rows; then suggestions in a
// list field (15 and "..."), alias first, and a value with "&".
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WINDOW_SIZES, assertVisible, saveScreenshot, startBrowser } from './helpers.mjs';
import { makeDataFolder, query, startProgram } from './qmv-helpers.mjs';
import { named, until, verifyData, withOpenWorkspace } from './verify-workspace-helpers.mjs';

const data = makeDataFolder();
let server;
let browser;
let batchKey;
let jobId;

test.before(async () => {
  server = await startProgram(data);
  browser = await startBrowser();
  batchKey = verifyData(data, '--itags', 'ana', 'Ana-pass-1', 'editor');
  jobId = query(data, "SELECT id_job FROM qmv_jobs WHERE job_basedir = 'Etiquetas'")[0][0];
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  data.remove();
});

function withWorkspace(body) {
  return withOpenWorkspace(browser, server, data, 'ana', batchKey, 'field_Proveedor', body);
}

// The shown rows of the panel's table, their texts.
async function shownRows(page) {
  return named(page, 'itag_table').locator('tr').evaluateAll((rows) => rows
    .filter((row) => getComputedStyle(row).display !== 'none')
    .map((row) => row.textContent.replace(/\s+/g, ' ').trim()));
}

async function rowsBecome(page, expected) {
  const deadline = Date.now() + 15000;
  let rows = await shownRows(page);
  while (JSON.stringify(rows) !== JSON.stringify(expected) && Date.now() < deadline) {
    await page.waitForTimeout(100);
    rows = await shownRows(page);
  }
  assert.deepEqual(rows, expected);
}

async function confirm(page) {
  // "¿Está seguro?" in the session's language.
  const box = page.locator('.webui-dialog .modal-content:visible').filter({ hasText: 'Are you sure?' });
  await box.waitFor();
  await box.getByRole('button', { name: 'Yes' }).click();
}

test('the three scopes, folding, the filter and the 41 rows of a long section', async () => {
  await withWorkspace(async (page) => {
    await named(page, 'field_Notas').click();  // a field without tags has the focus
    await named(page, 'qmk_btn_itag').click();
    await named(page, 'itag_table').waitFor();
    await rowsBecome(page, ['I-Tags (Proveedor=P1)', 'Español', 'Proveedor (2)', 'ACME S.A.', 'Referencia (1)',
      'Nº pedido', 'Importe (0)']);
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      for (const name of ['itag_view_master', 'itag_view_doctype', 'itag_view_global', 'itag_filter',
        'itag_section_Referencia'])
        await assertVisible(named(page, name), `${name} at ${size.width}x${size.height}`);
      await saveScreenshot(page, 'itag-panel');
    }
    // The taken candidate's row is marked.
    const taken = named(page, 'itag_table').locator('tr').filter({ hasText: 'Nº pedido' });
    assert.match(await taken.getAttribute('class'), /success/);

    await named(page, 'itag_view_doctype').click();
    await rowsBecome(page, ['I-Tags (DocType=Factura)', 'Español', 'Proveedor (2)', 'ACME S.A.', 'Referencia (1)',
      'Importe (0)', 'Claves ignoradas en tipo de documento', 'Ref. cliente (ES_Referencia)']);
    await named(page, 'itag_section_Referencia').click();  // opened
    await rowsBecome(page, ['I-Tags (DocType=Factura)', 'Español', 'Proveedor (2)', 'ACME S.A.', 'Referencia (1)',
      'Referencia', 'Importe (0)', 'Claves ignoradas en tipo de documento', 'Ref. cliente (ES_Referencia)']);

    await named(page, 'itag_view_global').click();
    await page.waitForFunction(() => document.querySelector('[data-name="itag_header"]')?.textContent ===
      'I-Tags globales');
    const rows = await shownRows(page);
    assert.deepEqual(rows.slice(0, 8), ['I-Tags globales', 'Español', 'Proveedor (2)', 'ACME S.A.', 'Beta SL',
      'Referencia (4)', 'Ref. cliente', 'Ref. interna']);
    assert.equal(rows[8], 'Importe (60)');
    assert.equal(rows.length, 9 + 41);  // the 42nd row, "...", stays hidden
    assert.equal(await named(page, 'itag_table').locator('tr').filter({ hasText: /^\s*\.\.\.\s*$/ }).count(), 1);
    // Folding turns every row of the section, so the hidden "..." row shows in their place.
    await named(page, 'itag_section_Importe').click();
    await rowsBecome(page, [...rows.slice(0, 8), 'Importe (60)', '...']);  // the server's answer to the click
    assert.deepEqual((await shownRows(page)).slice(8), ['Importe (60)', '...']);

    await named(page, 'itag_filter').pressSequentially('total 0');
    await rowsBecome(page, ['I-Tags globales', 'Español', 'Proveedor (2)', 'Referencia (4)', 'Importe (60)',
      'Total 01', 'Total 02', 'Total 03', 'Total 04', 'Total 05', 'Total 06', 'Total 07', 'Total 08', 'Total 09']);
    await named(page, 'itag_filter').fill('');
    await named(page, 'itag_filter').press('Backspace');
  });
});

test('deleting, switching with its activity, the reading switch and re-enabling a key', async () => {
  await withWorkspace(async (page) => {
    await named(page, 'field_Notas').click();
    await named(page, 'qmk_btn_itag').click();
    await rowsBecome(page, ['I-Tags (Proveedor=P1)', 'Español', 'Proveedor (2)', 'ACME S.A.', 'Referencia (1)',
      'Nº pedido', 'Importe (0)']);
    const acme = query(data, "SELECT ID FROM varnsys_patterns WHERE SEARCH_PATTERN = 'ACME S.A.'")[0][0];
    await named(page, `itag_switch_${acme}`).click();
    assert.deepEqual(await until(() => query(data, `SELECT ACTIVE FROM varnsys_patterns WHERE ID = ${acme}`),
      [['0']]), [['0']]);
    assert.deepEqual(await until(() => query(data, "SELECT Description FROM qmv_user_activity WHERE activity = " +
      "'UserITagDisable'"), [[`/table:SUPPLIERS_LIST/id:${acme}/SEARCH_PATTERN:ACME S.A.`]]),
    [[`/table:SUPPLIERS_LIST/id:${acme}/SEARCH_PATTERN:ACME S.A.`]]);
    const order = query(data, "SELECT ID FROM varnsys_patterns WHERE SEARCH_PATTERN = 'Nº pedido'")[0][0];
    await named(page, `itag_switch_${order}`).click();  // a plain field's row logs nothing
    assert.deepEqual(await until(() => query(data, `SELECT ACTIVE FROM varnsys_patterns WHERE ID = ${order}`),
      [['0']]), [['0']]);
    assert.equal(query(data, "SELECT COUNT(*) FROM qmv_user_activity WHERE activity LIKE 'UserITag%'")[0][0], '1');

    await named(page, 'itag_reading_Referencia').click();
    const entry = `${jobId}_Referencia_itag_read_disabled`;
    assert.deepEqual(await until(() => query(data, `SELECT value FROM varnsys_masterkey_params WHERE mkey = 'P1' ` +
      `AND name = '${entry}'`), [['1']]), [['1']]);
    await named(page, 'itag_reading_Referencia').click();
    assert.deepEqual(await until(() => query(data, `SELECT value FROM varnsys_masterkey_params WHERE mkey = 'P1' ` +
      `AND name = '${entry}'`), []), []);

    await named(page, `itag_delete_${order}`).click();
    await confirm(page);
    await rowsBecome(page, ['I-Tags (Proveedor=P1)', 'Español', 'Proveedor (2)', 'ACME S.A.', 'Referencia (0)',
      'Importe (0)']);

    await named(page, 'itag_view_doctype').click();
    const reenable = named(page, 'itag_table').locator('[data-name^="itag_reenable_"]');
    await reenable.click();
    await confirm(page);
    assert.deepEqual(await until(() => query(data, 'SELECT COUNT(*) FROM varnsys_pattignoreontype_ln'), [['0']]),
      [['0']]);
    await page.waitForFunction(() => ![...document.querySelectorAll('[data-name="itag_table"] tr')]
      .some((row) => getComputedStyle(row).display !== 'none' && row.textContent.includes('Ref. cliente (')));
  });
});

// The rows the suggestion list under the edit shows, once there are `count`.
async function suggestions(page, count) {
  const rows = page.locator('.webui-suggest:visible .webui-suggest-row');
  await page.waitForFunction((n) => document.querySelectorAll('.webui-suggest .webui-suggest-row').length === n,
    count);
  return rows.allTextContents();
}

async function pick(page, text) {
  await page.locator('.webui-suggest:visible .webui-suggest-row').filter({ hasText: text }).click();
}

test('a list field suggests 15 values and "..."; alias first; a value with "&" is stored as it is', async () => {
  await withWorkspace(async (page) => {
    const city = named(page, 'field_Ciudad');
    await city.click();
    await city.pressSequentially('c');
    let rows = await suggestions(page, 16);
    assert.equal(rows[0], 'Ciudad 01 [C01]');
    assert.equal(rows[15], '...');
    await saveScreenshot(page, 'itag-suggestions');
    // The 15 values of "c" hold no "ciudad 2"; "..." lists those of the whole text.
    await city.pressSequentially('iudad 2');
    assert.deepEqual(await suggestions(page, 1), ['...']);
    await pick(page, '...');
    assert.deepEqual(await suggestions(page, 1), ['Ciudad 20 [C20]']);
    await pick(page, 'Ciudad 20');
    await page.waitForFunction(() => document.querySelector('[data-name="field_Ciudad"]').value === 'Ciudad 20');

    const destination = named(page, 'field_Destino');
    await destination.click();
    await destination.pressSequentially('mad');
    assert.deepEqual(await suggestions(page, 1), ['MAD [Madrid]']);
    await pick(page, 'MAD [Madrid]');
    await page.waitForFunction(() => document.querySelector('[data-name="field_Destino"]').value === 'Madrid');

    await destination.fill('');
    await destination.pressSequentially('a &');
    assert.deepEqual(await suggestions(page, 1), ['...']);
    await pick(page, '...');
    assert.deepEqual(await suggestions(page, 1), ['AB [A & B]']);
    await pick(page, 'AB [A & B]');
    await page.waitForFunction(() => document.querySelector('[data-name="field_Destino"]').value === 'A & B');
  });
});
