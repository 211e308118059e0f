// The database-link form on the fields test server's links fixture (see
// webserver/fields/tests/XdbLinksFixture.h): the record of a link with its key, hidden and
// disabled columns, no match with and without adding, adding, modifying, deleting, all key
// values empty, a statement the database refuses, and page text into the focused editor.
// The tests run in order on one outside database.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { WINDOW_SIZES, assertVisible, saveScreenshot } from './helpers.mjs';
import { resultIs, signIn, useFieldsServer, widget } from './fields-helpers.mjs';

const context = useFieldsServer(test);

// Rows of the outside database "erp.db", each an array of texts (NULL as "<null>").
// The server writes these files while the test reads them: a read waits for its lock.
function outside(sql) {
  const file = path.join(context.server.env.VARN_DATA_DIR, 'erp.db');
  return execFileSync('sqlite3', ['-cmd', '.timeout 10000', '-separator', '\t', '-nullvalue', '<null>', file, sql], { encoding: 'utf8' })
    .split('\n').filter((line) => line.length > 0).map((line) => line.split('\t'));
}

function system(sql) {
  const file = path.join(context.server.env.VARN_DATA_DIR, 'varn.db');
  return execFileSync('sqlite3', ['-cmd', '.timeout 10000', '-separator', '\t', file, sql], { encoding: 'utf8' })
    .split('\n').filter((line) => line.length > 0).map((line) => line.split('\t'));
}

async function show(page, link, documentNumber) {
  await widget(page, `xdb_show_${link}_${documentNumber}`).click();
  await resultIs(page, `shown ${link} ${documentNumber}`);
}

// Each shown row: label, tooltip, value, the editor's cell disabled, the row hidden.
async function rows(page) {
  return widget(page, 'xdb_table').locator('tr').evaluateAll((trs) =>
    trs.map((tr) => {
      const cells = tr.querySelectorAll('td');
      const label = cells[0].querySelector('span, div') ?? cells[0];
      const editor = cells[1]?.querySelector('input, select');
      return [
        cells[0].textContent,
        label.getAttribute('title') ?? cells[0].querySelector('[title]')?.getAttribute('title'),
        editor ? editor.value : null,
        editor ? editor.disabled : null,
        getComputedStyle(cells[0]).display === 'none',
      ];
    }));
}

function message(page) {
  return widget(page, 'xdb_message');
}

test('a record shows its columns, key and disabled columns locked, the hidden one hidden', async () => {
  const { page, close } = await signIn(context, 'ana');
  await show(page, 'Proveedores', 1);
  await widget(page, 'xdb_NIF').waitFor();
  assert.deepEqual(await rows(page), [
    ['NIF', 'NIF', 'B1', true, false],
    ['Entity', 'Entity', '7', true, false],
    ['Nombre_Compl', 'Nombre_Completo', 'ACME Suministros', false, false],
    ['Ciudad', 'Ciudad', 'Madrid', false, false],
    ['Telefono', 'Telefono', '910000001', true, false],
    ['Alta', 'Alta', '2024-01-01', false, true],
    ['Notas', 'Notas', '', false, false],
  ]);
  for (const name of ['xdb_modify', 'xdb_delete']) {
    await assertVisible(widget(page, name), name);
    assert.equal(await widget(page, name).isEnabled(), true, name);
  }
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    await assertVisible(widget(page, 'xdb_table'), 'the record');
    await saveScreenshot(page, 'fields-dblinks-record');
  }
  // The other link's settings forbid changes: "Modificar" is disabled, "Borrar" is not.
  await show(page, 'Clientes', 1);
  await widget(page, 'xdb_Codigo').waitFor();
  assert.equal(await widget(page, 'xdb_modify').isDisabled(), true);
  assert.equal(await widget(page, 'xdb_delete').isEnabled(), true);
  await show(page, 'Proveedores', 1);
  await page.waitForFunction(() => !document.querySelector('[data-name="xdb_modify"]').disabled);
  await close();
});

test('without a match the key text shows, with the add link or its refusal', async () => {
  const { page, close } = await signIn(context, 'ana');
  await show(page, 'Proveedores', 2);
  assert.equal(await message(page).textContent(), 'No result for Proveedores(NIF=B5 AND Ciudad=Sevilla AND Entity =7)');
  assert.equal(await widget(page, 'xdb_add').textContent(), 'Click here to create a new one');
  assert.equal(await widget(page, 'xdb_modify').isVisible(), false);
  await saveScreenshot(page, 'fields-dblinks-nomatch');
  await show(page, 'Clientes', 2);
  assert.equal(await message(page).textContent(), 'No result for Clientes(Codigo=C9)');
  assert.equal(await widget(page, 'xdb_add').textContent(), 'Adding new ones is not allowed');
  assert.equal(await widget(page, 'xdb_add').getAttribute('aria-disabled'), 'true');
  // A click on the refusal adds nothing, and it is no navigation: the screen stays, its
  // internal path unchanged (the link's "#" changes only the fragment).
  const paths = [];
  page.on('request', (request) => {
    if (new URLSearchParams(request.postData() || '').get('_s') === 'path') paths.push(request.url());
  });
  const refusal = await widget(page, 'xdb_add').boundingBox();  // a person clicks it, disabled or not
  await page.mouse.click(refusal.x + refusal.width / 2, refusal.y + refusal.height / 2);
  await page.waitForFunction(() => window.location.href.endsWith('#'));
  await show(page, 'Clientes', 2);  // a round trip after the click's
  assert.deepEqual(paths, []);
  assert.equal(await message(page).textContent(), 'No result for Clientes(Codigo=C9)');
  assert.deepEqual(outside("SELECT COUNT(*) FROM clientes WHERE Codigo = 'C9'"), [['0']]);
  await close();
});

test('adding writes the document, the defaults and the entity, logs it and shows the record', async () => {
  const { page, close } = await signIn(context, 'ana');
  await show(page, 'Proveedores', 2);
  await widget(page, 'xdb_add').click();
  await widget(page, 'xdb_NIF').waitFor();
  assert.deepEqual(outside("SELECT NIF, Entity, Nombre_Completo, Ciudad, Telefono, Notas FROM proveedores WHERE NIF = 'B5'"), [
    ['B5', '7', 'Nuevo DB001', 'Sevilla', '<null>', 'Alta Enlaces'],
  ]);
  assert.equal(await widget(page, 'xdb_Nombre_Completo').inputValue(), 'Nuevo DB001');
  assert.deepEqual(system("SELECT activity, Description FROM qmv_user_activity WHERE activity = 'linked_data_add'"), [
    ['linked_data_add', "Added new 'Proveedores' (NIF=B5 AND Ciudad=Sevilla AND Entity =7)"],
  ]);
  await close();
});

test('modifying checks required columns, writes the other columns, NULL for empty, the key by its old value', async () => {
  const { page, close } = await signIn(context, 'ana');
  await show(page, 'Proveedores', 1);
  const before = outside('SELECT * FROM proveedores ORDER BY NIF, Entity');
  await widget(page, 'xdb_Nombre_Completo').fill('');
  await widget(page, 'xdb_modify').click();
  const box = page.locator('.webui-dialog .modal-content:visible').filter({ hasText: 'The field "Nombre_Completo" cannot be empty' });
  await box.waitFor();
  assert.match(await box.textContent(), /Action/);
  await saveScreenshot(page, 'fields-dblinks-required');
  await box.getByRole('button').first().click();
  await box.waitFor({ state: 'detached' });
  assert.deepEqual(outside('SELECT * FROM proveedores ORDER BY NIF, Entity'), before);

  await widget(page, 'xdb_Nombre_Completo').fill('ACME SL');
  await widget(page, 'xdb_Ciudad').fill('Toledo');
  await widget(page, 'xdb_Notas').fill('');
  // A disabled editor changed in the browser keeps the value the server showed.
  await widget(page, 'xdb_Telefono').evaluate((input) => {
    input.disabled = false;
    input.value = '000';
  });
  await widget(page, 'xdb_modify').click();
  await page.waitForFunction(() => document.querySelector('[data-name="xdb_modify"]') !== null);
  await assert.doesNotReject(async () => {
    for (let i = 0; i < 50; ++i) {
      if (outside("SELECT Ciudad FROM proveedores WHERE NIF = 'B1' AND Entity = 7")[0][0] === 'Toledo') return;
      await page.waitForTimeout(100);
    }
    throw new Error('the record was not modified');
  });
  assert.deepEqual(outside("SELECT NIF, Entity, Nombre_Completo, Ciudad, Telefono, Alta, Notas FROM proveedores WHERE NIF = 'B1' ORDER BY Entity"), [
    ['B1', '7', 'ACME SL', 'Toledo', '910000001', '2024-01-01', '<null>'],
    ['B1', '8', 'Otra entidad', 'Madrid', '910000002', '2024-02-02', 'otra'],
  ]);
  // The form keeps its rows after a modify.
  assert.equal(await widget(page, 'xdb_Ciudad').inputValue(), 'Toledo');
  await close();
});

test('deleting asks first: Cancel keeps the record, Yes deletes it and shows the new lookup', async () => {
  const { page, close } = await signIn(context, 'ana');
  await show(page, 'Clientes', 1);
  await widget(page, 'xdb_delete').click();
  const box = page.locator('.webui-dialog .modal-content:visible').filter({ hasText: 'Are you sure?' });
  await box.waitFor();
  await box.getByRole('button', { name: 'Cancel' }).click();
  await box.waitFor({ state: 'detached' });
  assert.deepEqual(outside('SELECT Codigo FROM clientes'), [['C1']]);
  await widget(page, 'xdb_delete').click();
  await box.waitFor();
  await box.getByRole('button', { name: 'Yes' }).click();
  await message(page).waitFor();
  assert.equal(await message(page).textContent(), 'No result for Clientes(Codigo=C1)');
  assert.deepEqual(outside('SELECT Codigo FROM clientes'), []);
  await close();
});

test('with every key value empty nothing is looked up and nothing can change', async () => {
  const { page, close } = await signIn(context, 'ana');
  const before = outside('SELECT * FROM proveedores ORDER BY NIF, Entity');
  await show(page, 'Proveedores', 3);
  assert.equal(await message(page).textContent(), 'No result for Proveedores - "NIF= AND Ciudad="');
  assert.equal(await widget(page, 'xdb_add').count(), 0);
  assert.equal(await widget(page, 'xdb_modify').isVisible(), false);
  assert.deepEqual(outside('SELECT * FROM proveedores ORDER BY NIF, Entity'), before);
  await close();
});

test('a statement the database refuses shows its message without the statement', async () => {
  const { page, close } = await signIn(context, 'ana');
  await show(page, 'Proveedores', 4);
  assert.equal(await message(page).textContent(), 'No result for Proveedores(Ciudad=Lugo AND Entity =7)');
  await widget(page, 'xdb_add').click();
  await widget(page, 'xdb_error').waitFor();
  const text = await widget(page, 'xdb_error').textContent();
  assert.match(text, /^Database error: \(\[sqlite\] .*NOT NULL/);
  assert.doesNotMatch(text, /INSERT|erp\.db/);
  await saveScreenshot(page, 'fields-dblinks-error');
  assert.deepEqual(outside("SELECT COUNT(*) FROM proveedores WHERE Ciudad = 'Lugo'"), [['0']]);
  await close();
});

test('page text goes into the focused editor in bold; modifying writes it and sets it back to normal', async () => {
  const { page, close } = await signIn(context, 'ana');
  await show(page, 'Proveedores', 2);
  await widget(page, 'xdb_Nombre_Completo').waitFor();
  // No editor had the focus yet: nothing changes.
  await widget(page, 'xdb_words_BARCELONA').click();
  await resultIs(page, 'shown Proveedores 2');
  assert.equal(await widget(page, 'xdb_Nombre_Completo').inputValue(), 'Nuevo DB001');
  await widget(page, 'xdb_Nombre_Completo').focus();
  await widget(page, 'xdb_words_BARCELONA').click();
  await page.waitForFunction(() => document.querySelector('[data-name="xdb_Nombre_Completo"]').value === 'BARCELONA');
  const weight = () => widget(page, 'xdb_Nombre_Completo').evaluate((input) => getComputedStyle(input).fontWeight);
  assert.equal(await weight(), '700');
  await saveScreenshot(page, 'fields-dblinks-text');
  await widget(page, 'xdb_modify').click();
  await page.waitForFunction(
    () => getComputedStyle(document.querySelector('[data-name="xdb_Nombre_Completo"]')).fontWeight === '400');
  assert.deepEqual(outside("SELECT Nombre_Completo FROM proveedores WHERE NIF = 'B5'"), [['BARCELONA']]);
  await close();
});
