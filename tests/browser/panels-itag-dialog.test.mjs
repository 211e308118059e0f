// The Zaredor-Udu dialog on the panels test server, on the fixture batch "Etiquetas\IT001" (see
// programs/tests/itag_testdata.h): the proposed fuzzy level, the scope of a key and of a
// type, the options text stored, an empty value, a duplicate, the new-table question of a
// field without table, the constant search (words, a check field) and a field without trigger.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WINDOW_SIZES, assertVisible, saveScreenshot, signInAs, widget } from './helpers.mjs';
import { panelsQuery, usePanelsServer } from './panels-helpers.mjs';

const context = usePanelsServer(test, 'varn-panels-itag-');
const query = (sql) => panelsQuery(context, sql);

async function openDialog(user, field, text, documentNumber = '1') {
  const session = await signInAs(context, user, (page) => widget(page, 'open_itag_dialog'));
  const { page } = session;
  await widget(page, 'itag_field').fill(field);
  await widget(page, 'itag_text').fill(text);
  await widget(page, 'itag_doc').fill(documentNumber);
  await widget(page, 'open_itag_dialog').click();
  return session;
}

// The message box's text, then its button `button` clicked (the box is the dialog with that
// button: it comes with the server's answer, on top of the dialog that asked).
async function answer(page, button) {
  const box = page.locator('.modal-dialog')
    .filter({ has: page.getByRole('button', { name: button, exact: true }) }).last();
  await box.waitFor();
  const text = await box.textContent();
  await box.getByRole('button', { name: button }).click();
  return text;
}

test('a tag for the key: proposed level, scope, options text, user values, then a duplicate', async () => {
  const { page, close } = await openDialog('ana', 'Importe', 'Importe total factura');
  const dialog = widget(page, 'qmk_itag_dialog');
  await dialog.locator('.modal-dialog').waitFor();
  assert.match(await dialog.locator('.modal-title').textContent(), /Zaredor-Udu \(Importe\)/);
  assert.equal(await widget(page, 'itag_fuzzy').inputValue(), '1');  // 21 characters, no digits
  assert.equal(await widget(page, 'itag_scope_text').textContent(), 'Zaredor-Udu para clave (P1)');
  assert.match(await widget(page, 'itag_scope_master').getAttribute('class'), /btn-info/);
  assert.ok(await widget(page, 'itag_scope_global').isDisabled() === false);  // "ana" is an editor
  // The amount field proposes the nearest amount, in search mode.
  assert.equal(await widget(page, 'itag_kind').locator('option:checked').textContent(), 'Importe válido más cercano');
  assert.match(await widget(page, 'itag_mode_search').getAttribute('class'), /btn-info/);
  const box = await dialog.locator('.modal-content').boundingBox();
  assert.ok(box.width >= 470 && box.width <= 490, `width ${box.width}`);
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    for (const name of ['itag_anchor', 'itag_scope_master', 'itag_mode_assign', 'itag_ok', 'itag_cancel'])
      await assertVisible(widget(page, name), `${name} at ${size.width}x${size.height}`);
    await saveScreenshot(page, 'itag-dialog');
  }
  await widget(page, 'itag_alone').locator('input').check();
  await widget(page, 'itag_user1').fill('uno');
  await widget(page, 'itag_ok').click();
  await widget(page, 'qmk_itag_dialog').locator('.modal-dialog').waitFor({ state: 'detached' });
  assert.equal(await widget(page, 'itag_result').textContent(), 'saved');
  assert.deepEqual(query("SELECT p.OPTIONS, p.VALUE, p.MKVALUE, p.TYPEID, p.USERVAL1 FROM varnsys_patterns p " +
    "JOIN varnsys_pattern_lists l ON l.ID = p.ID_PATT_LIST WHERE p.SEARCH_PATTERN = 'Importe total factura'"),
  [['fuz:1|ALONE|$INV_TOTALS', '%NEARESTAMOUNT%', 'P1', '', 'uno']]);
  assert.equal(query("SELECT COUNT(*) FROM qmv_user_activity WHERE activity = 'UserItagAdd' AND " +
    "instr(Description, '/table:INVOICE_TOTALS/pat:Importe total factura/val:%NEARESTAMOUNT%') > 0")[0][0], '1');

  // The same again: the user values come back, and the tag exists.
  await widget(page, 'open_itag_dialog').click();
  await widget(page, 'qmk_itag_dialog').locator('.modal-dialog').waitFor();
  assert.equal(await widget(page, 'itag_user1').inputValue(), 'uno');
  await widget(page, 'itag_alone').locator('input').check();
  await widget(page, 'itag_ok').click();
  assert.match(await answer(page, 'Ok'), /Está etiqueta ya existe/);
  await widget(page, 'itag_cancel').click();
  await widget(page, 'qmk_itag_dialog').locator('.modal-dialog').waitFor({ state: 'detached' });
  assert.equal(await widget(page, 'itag_result').textContent(), 'closed');
  await close();
});

test('numbers get level 0; a constant must be given; a typed kind label is stored as its token', async () => {
  const { page, close } = await openDialog('ana', 'Referencia', '12.345,67', '2');
  await widget(page, 'qmk_itag_dialog').locator('.modal-dialog').waitFor();
  assert.equal(await widget(page, 'itag_fuzzy').inputValue(), '0');
  // No key and no type: only the global scope.
  assert.equal(await widget(page, 'itag_scope_text').textContent(), 'Zaredor-Udu para todos los documentos');
  assert.ok(await widget(page, 'itag_scope_master').isDisabled());
  assert.ok(await widget(page, 'itag_scope_type').isDisabled());
  await widget(page, 'itag_mode_assign').click();
  await widget(page, 'itag_ok').click();
  assert.match(await answer(page, 'Ok'), /Debe indicar el valor/);
  await widget(page, 'qmk_itag_dialog').locator('.modal-dialog').waitFor();
  await widget(page, 'itag_assign').fill('Código más cercano debajo');
  await widget(page, 'itag_ok').click();
  await widget(page, 'qmk_itag_dialog').locator('.modal-dialog').waitFor({ state: 'detached' });
  assert.deepEqual(query("SELECT VALUE, OPTIONS FROM varnsys_patterns WHERE SEARCH_PATTERN = '12.345,67'"),
    [['%BOTTOMCODE%', 'fuz:0']]);
  await close();
});

test('an expression kind keeps its expression; the type scope names the type', async () => {
  const { page, close } = await openDialog('ana', 'Referencia', 'Pedido número');
  await widget(page, 'qmk_itag_dialog').locator('.modal-dialog').waitFor();
  await widget(page, 'itag_scope_type').click();
  const typeScope = 'Zaredor-Udu para este tipo de documento (Factura)';
  await widget(page, 'itag_scope_text').filter({ hasText: typeScope }).waitFor();
  assert.equal(await widget(page, 'itag_scope_text').textContent(), typeScope);
  await widget(page, 'itag_kind').selectOption({ label: 'Expresión regular más cercana' });
  await widget(page, 'itag_regexp').waitFor();
  await widget(page, 'itag_regexp').fill('PED-\\d+');
  await widget(page, 'itag_ok').click();
  await widget(page, 'qmk_itag_dialog').locator('.modal-dialog').waitFor({ state: 'detached' });
  const typeId = query("SELECT id_type FROM qmv_jobtypes WHERE name = 'Factura'")[0][0];
  assert.deepEqual(query("SELECT VALUE, REGEXP, TYPEID, MKVALUE FROM varnsys_patterns WHERE SEARCH_PATTERN = " +
    "'Pedido número'"), [['%NEARESTREGEXP%', 'PED-\\d+', typeId, '']]);
  await close();
});

test('the constant search: every typed word, the list values, and a click copies the value', async () => {
  const { page, close } = await openDialog('ana', 'Referencia', 'Ref');
  await widget(page, 'qmk_itag_dialog').locator('.modal-dialog').waitFor();
  await widget(page, 'itag_mode_assign').click();
  await widget(page, 'itag_assign').pressSequentially('acme ref');
  const values = widget(page, 'itag_values');
  await values.locator('a').first().waitFor();
  assert.deepEqual(await values.locator('tr').allTextContents(), ['Ref. clienteACME-REF']);
  await values.locator('a').first().click();
  assert.equal(await widget(page, 'itag_assign').inputValue(), 'ACME-REF');
  await widget(page, 'itag_cancel').click();
  await close();
});

test('a check field offers its two values; a field without table is offered one; no trigger, no dialog', async () => {
  const { page, close } = await openDialog('ana', 'Pagada', 'Pagado');
  assert.match(await answer(page, 'Yes'), /no tiene asociado una lista de Zaredor-Udu/);
  await widget(page, 'itag_new_list').locator('.modal-dialog').waitFor();
  assert.equal(await widget(page, 'itag_new_list_name').inputValue(), 'es_Pagada');
  await widget(page, 'itag_new_list_ok').click();
  await widget(page, 'qmk_itag_dialog').locator('.modal-dialog').waitFor();
  assert.deepEqual(query("SELECT NAME FROM varnsys_pattern_lists WHERE NAME = 'es_Pagada'"), [['es_Pagada']]);
  assert.equal(await widget(page, 'itag_assign').inputValue(), 'Si');
  assert.ok(await widget(page, 'itag_mode_search').isHidden());
  const values = widget(page, 'itag_values');
  await values.locator('a').nth(1).waitFor();
  assert.deepEqual(await values.locator('tr').allTextContents(), ['Valor verdaderoSi', 'Valor falsoNo']);
  await saveScreenshot(page, 'itag-dialog-check');
  await widget(page, 'itag_cancel').click();
  await widget(page, 'qmk_itag_dialog').locator('.modal-dialog').waitFor({ state: 'detached' });

  await widget(page, 'itag_field').fill('Notas');
  await widget(page, 'open_itag_dialog').click();
  assert.match(await answer(page, 'Ok'), /No zaredor-udu for this field\./);
  assert.equal(await widget(page, 'itag_result').textContent(), 'closed');
  await close();
});
