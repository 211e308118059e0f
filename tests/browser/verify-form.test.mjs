// The data-entry form on the fixture batch: values typed are stored in the document tree and
// validated, amount expressions are evaluated, the document's scripts run, web groups fold,
// and a new master key asks first.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openForm, treeHas, typeInto, useFormServer, widget } from './verify-form-helpers.mjs';

const context = useFormServer(test);

test('the form shows the bound document with its values, sources and states', async () => {
  const { page, close } = await openForm(context);
  assert.equal(await widget(page, 'field_Proveedor').inputValue(), 'Acme');
  assert.equal(await widget(page, 'field_Importe').inputValue(), '12.50');
  assert.match(await widget(page, 'source_Proveedor').innerHTML(), /OCR_4\.png/, 'OCR 90 shows level 4');
  assert.equal(await widget(page, 'source_Proveedor').getAttribute('title'), 'OCR: Normal confidence (79)');
  assert.equal(await widget(page, 'field_Sistema').count(), 0, 'a field that is no form item has no row');
  assert.equal(await widget(page, 'label_Proveedor').getAttribute('title'), 'Field OK');
  assert.equal(await widget(page, 'badge_Proveedor').isVisible(), false);
  await close();
});

test('a typed value is stored in the document tree as edited by the user', async () => {
  const { page, close } = await openForm(context);
  await typeInto(page, 'Referencia', 'X-99');
  await treeHas(page, 'Referencia=X-99');
  await treeHas(page, 'FIELD_STATUS_Referencia=USREDIT');
  await treeHas(page, 'sysval_Referencia=1');
  await page.waitForFunction(() =>
    document.querySelector('[data-name="source_Referencia"]').innerHTML.includes('USREDIT.png'));
  await close();
});

test('a fast-load link offers the document\'s suggestion and loads it', async () => {
  const { page, close } = await openForm(context);
  const link = widget(page, 'fastload_Referencia');
  assert.equal(await link.getAttribute('title'), "Load value 'F&G-2024'");
  assert.equal(await link.textContent(), 'F&G-2...');
  await link.click();
  await page.waitForFunction(() => document.querySelector('[data-name="field_Referencia"]').value === 'F&G-2024');
  // The link raises no signal; the next stored change refreshes the shown tree.
  await typeInto(page, 'Cuenta', '5555');
  await treeHas(page, 'Referencia=F&G-2024');
  await treeHas(page, 'FIELD_STATUS_Referencia=USREDIT');
  await close();
});

test('an invalid value is stored and marked with the validation message', async () => {
  const { page, close } = await openForm(context);
  await typeInto(page, 'Cuenta', '12ab');
  await treeHas(page, 'sysval_Cuenta=0');
  const badge = widget(page, 'badge_Cuenta');
  await badge.waitFor({ state: 'visible' });
  assert.equal(await badge.textContent(), 'The value does not match the f...', 'cut to 30 characters');
  assert.equal(await badge.getAttribute('title'), 'The value does not match the field format');
  assert.match(await badge.getAttribute('class'), /label-danger/);
  assert.match(await widget(page, 'label_Cuenta').getAttribute('class'), /btn-danger/);
  await typeInto(page, 'Cuenta', '4321');
  await treeHas(page, 'sysval_Cuenta=1');
  await badge.waitFor({ state: 'hidden' });
  await close();
});

test('an amount expression is evaluated, kept, and shown again on focus', async () => {
  const { page, close } = await openForm(context);
  await typeInto(page, 'Importe', '10+5');
  await treeHas(page, 'Importe=15.00');
  await treeHas(page, 'sysval_mexp_Importe=10+5');
  await page.waitForFunction(() => document.querySelector('[data-name="field_Importe"]').value === '15.00');
  await widget(page, 'field_Importe').focus();
  await page.waitForFunction(() => document.querySelector('[data-name="field_Importe"]').value === '10+5');
  await typeInto(page, 'Importe', '7.25');
  await treeHas(page, 'Importe=7.25');
  await page.waitForFunction(() =>
    !document.querySelector('[data-name="tree"]').textContent.includes('sysval_mexp_Importe'));
  await close();
});

test('an amount expression keeps the field\'s decimals in the user\'s decimal separator', async () => {
  const { page, close } = await openForm(context, 'luis');
  await typeInto(page, 'Importe', '10,5+2');
  await treeHas(page, 'Importe=12,50');
  await page.waitForFunction(() => document.querySelector('[data-name="field_Importe"]').value === '12,50');
  // Focus shows the expression again; typing starts once it is there.
  await widget(page, 'field_Importe').focus();
  await page.waitForFunction(() => document.querySelector('[data-name="field_Importe"]').value === '10,5+2');
  await typeInto(page, 'Importe', '5/0');
  await treeHas(page, 'Importe=5/0');
  await treeHas(page, 'sysval_Importe=0');
  const tree = await widget(page, 'tree').textContent();
  assert.ok(!tree.includes('sysval_mexp_Importe'), 'a failed expression keeps no expression');
  await close();
});

test('the document scripts run: load hides and disables fields, a value change sets another', async () => {
  const { page, close } = await openForm(context);
  await widget(page, 'field_Interno').waitFor({ state: 'hidden' });
  await widget(page, 'label_Interno').waitFor({ state: 'hidden' });
  assert.equal(await widget(page, 'field_Unidades').isDisabled(), true);
  await typeInto(page, 'Proveedor', 'Initech');
  await treeHas(page, 'Referencia=REF-Initech');
  await page.waitForFunction(() => document.querySelector('[data-name="field_Referencia"]').value === 'REF-Initech');
  await close();
});

test('a check box stores its checked and unchecked texts', async () => {
  const { page, close } = await openForm(context);
  await widget(page, 'field_Pagada').locator('input').check();
  await treeHas(page, 'Pagada=Si');
  await widget(page, 'field_Pagada').locator('input').uncheck();
  await treeHas(page, 'Pagada=No');
  await close();
});

test('moving to the next document commits the pending value and binds the new one', async () => {
  const { page, close } = await openForm(context);
  await widget(page, 'field_Referencia').fill('pendiente');
  await widget(page, 'next_document').click();
  await page.waitForFunction(() => document.querySelector('[data-name="field_Proveedor"]').value === 'Globex');
  await treeHas(page, 'Proveedor=Globex');
  await widget(page, 'field_Interno').waitFor({ state: 'hidden' });
  await widget(page, 'next_document').click();
  await widget(page, 'next_document').click();
  await treeHas(page, 'Referencia=pendiente');
  await close();
});

// With an active master key a group without a stored state starts folded.
test('a web group unfolds and folds from its heading', async () => {
  const { page, close } = await openForm(context);
  await widget(page, 'field_Notas').waitFor({ state: 'hidden' });
  assert.match(await widget(page, 'grouplink_Detalles').innerHTML(), /navigate_right2/);
  await widget(page, 'grouplink_Detalles').click();
  await widget(page, 'field_Notas').waitFor({ state: 'visible' });
  await widget(page, 'field_Observaciones').waitFor({ state: 'visible' });
  assert.match(await widget(page, 'grouplink_Detalles').innerHTML(), /navigate_down2/);
  await widget(page, 'grouplink_Detalles').click();
  await widget(page, 'field_Notas').waitFor({ state: 'hidden' });
  assert.match(await widget(page, 'grouplink_Detalles').innerHTML(), /navigate_right2/);
  await close();
});

test('a new master key asks first: Cancel restores the old value, Yes stores the new one', async () => {
  const { page, close } = await openForm(context);
  await typeInto(page, 'Codigo', 'ZZ9');
  let box = page.locator('.modal-content', { hasText: 'ZZ9' });
  await box.waitFor();
  await box.getByRole('button', { name: 'Cancel', exact: true }).click();
  await page.waitForFunction(() => document.querySelector('[data-name="field_Codigo"]').value === 'AB1');
  await treeHas(page, 'Codigo=AB1');
  await typeInto(page, 'Codigo', 'ZZ9');
  box = page.locator('.modal-content', { hasText: 'ZZ9' });
  await box.waitFor();
  await box.getByRole('button', { name: 'Yes', exact: true }).click();
  await treeHas(page, 'Codigo=ZZ9');
  await close();
});

test('a data-template group folds its children; its list stores the display text', async () => {
  const { page, close } = await openForm(context);
  assert.equal(await widget(page, 'label_Calle').textContent(), 'Calle:');
  assert.deepEqual(await widget(page, 'field_Pais').locator('option').allTextContents(),
    ['España <ES>', 'Francia <FR>', 'Otro']);
  await widget(page, 'field_Provincia').waitFor({ state: 'visible' });
  await widget(page, 'field_Pais').selectOption('Francia <FR>');
  await treeHas(page, 'Pais=Francia');
  await widget(page, 'field_Provincia').waitFor({ state: 'hidden' });
  await widget(page, 'grouplabel_Direccion').click();
  await widget(page, 'field_Calle').waitFor({ state: 'hidden' });
  await widget(page, 'field_Pais').waitFor({ state: 'hidden' });
  assert.match(await widget(page, 'grouplabel_Direccion').innerHTML(), /navigate_right2/);
  await widget(page, 'grouplabel_Direccion').click();
  await widget(page, 'field_Calle').waitFor({ state: 'visible' });
  assert.match(await widget(page, 'grouplabel_Direccion').innerHTML(), /navigate_down2/);
  await close();
});

test('rights and an undecided master key hide fields', async () => {
  const { page, close } = await openForm(context);
  await widget(page, 'field_Proveedor').waitFor({ state: 'visible' });
  assert.equal(await widget(page, 'field_Auditoria').isVisible(), false, 'only administrators see it');
  await widget(page, 'next_document').click();
  await widget(page, 'next_document').click();
  await page.waitForFunction(() => document.querySelector('[data-name="field_Proveedor"]').value === 'Umbrella');
  await widget(page, 'field_Proveedor').waitFor({ state: 'hidden' });
  assert.equal(await widget(page, 'field_Codigo').isVisible(), true, 'the master key is asked first');
  await close();
});

test('texts from fields and documents are shown as text, not markup', async () => {
  const { page, close } = await openForm(context);
  assert.equal(await widget(page, 'label_Notas').textContent(), 'Notas & <i>avisos</i>');
  assert.equal(await page.locator('[data-name="inputform"] i').count(), 0);
  await typeInto(page, 'Proveedor', '<img src=x onerror=alert(1)>');
  await treeHas(page, 'Referencia=REF-<img src=x onerror=alert(1)>');
  assert.equal(await page.locator('[data-name="inputform"] img[src="x"]').count(), 0);
  await close();
});
