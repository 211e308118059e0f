// The workspace's database-link buttons on the links fixture "Enlaces\DB001" (see
// webserver/fields/tests/XdbLinksFixture.h): one button per link beside "Documento", each
// showing the database-link form with the link's record for the current document.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WINDOW_SIZES, assertVisible, saveScreenshot, startBrowser } from './helpers.mjs';
import { makeDataFolder, startProgram } from './qmv-helpers.mjs';
import { drag, named, verifyData, withOpenWorkspace } from './verify-workspace-helpers.mjs';

const data = makeDataFolder();
let server;
let browser;
let batchKey;

test.before(async () => {
  // The station's connection "erp" is written before the program reads the station.
  batchKey = verifyData(data, '--dblinks', 'ana', 'Ana-pass-1', 'editor');
  server = await startProgram(data);
  browser = await startBrowser();
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  data.remove();
});

function sideButton(page, text) {
  return named(page, 'qmk_side_toolbar').getByRole('button', { name: text, exact: true });
}

test('each link has its button; a click shows the form with the link\'s record of the current document', async () => {
  await withOpenWorkspace(browser, server, data, 'ana', batchKey, 'field_NIF', async (page) => {
    await assertVisible(sideButton(page, 'Proveedores'), 'the first link\'s button');
    await assertVisible(sideButton(page, 'Clientes'), 'the second link\'s button');
    await sideButton(page, 'Proveedores').click();
    await assertVisible(named(page, 'xdb_Nombre_Completo'), 'the record');
    assert.equal(await named(page, 'xdb_NIF').inputValue(), 'B1');
    assert.equal(await named(page, 'xdb_Nombre_Completo').inputValue(), 'ACME Suministros');
    assert.match(await sideButton(page, 'Proveedores').getAttribute('class'), /btn-info/);
    assert.equal(await page.getByText('Panel no disponible.').count(), 0);
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      await assertVisible(named(page, 'xdb_table'), 'the record');
      await assertVisible(named(page, 'xdb_modify'), '"Modificar"');
      await saveScreenshot(page, 'verify-panels-dblinks');
    }
    await sideButton(page, 'Clientes').click();
    await named(page, 'xdb_Codigo').waitFor();
    assert.equal(await named(page, 'xdb_Codigo').inputValue(), 'C1');
    assert.equal(await named(page, 'xdb_modify').isDisabled(), true);
    await sideButton(page, 'Document').click();
    await named(page, 'xdb_table').waitFor({ state: 'hidden' });
    await assertVisible(named(page, 'field_NIF'), 'the form');
  });
});

test('words drawn over on the page go into the focused editor of the record, in bold', async () => {
  await withOpenWorkspace(browser, server, data, 'ana', batchKey, 'field_NIF', async (page) => {
    await sideButton(page, 'Proveedores').click();
    const editor = named(page, 'xdb_Nombre_Completo');
    await assertVisible(editor, 'the record\'s editor');
    await editor.focus();
    // "BARCELONA" is printed at (60,70)-(420,125) of the page.
    await drag(page, [40, 50], [440, 140]);
    await page.waitForFunction(() => document.querySelector('[data-name="xdb_Nombre_Completo"]').value === 'BARCELONA');
    assert.equal(await editor.evaluate((input) => getComputedStyle(input).fontWeight), '700');
  });
});
