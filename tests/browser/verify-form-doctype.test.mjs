// The data-entry form in document-type configuration: an optional data-template group is
// switched on and off for the loaded type, and the type keeps the choice.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openForm, useFormServer, widget } from './verify-form-helpers.mjs';

const context = useFormServer(test, { VERIFY_FORM_MODE: '1' });

test('an optional group switches off and on again for the document type', async () => {
  const { page, close } = await openForm(context);
  const check = widget(page, 'groupcheck_Envio').locator('input');
  await check.waitFor({ state: 'visible' });
  assert.equal(await check.isChecked(), true, 'a group without a stored state is shown');
  await widget(page, 'field_Transportista').waitFor({ state: 'visible' });
  await check.click();
  await widget(page, 'field_Transportista').waitFor({ state: 'hidden' });
  assert.equal(await check.isChecked(), false);
  await check.click();
  await widget(page, 'field_Transportista').waitFor({ state: 'visible' });
  assert.equal(await check.isChecked(), true);
  await check.click();
  await widget(page, 'field_Transportista').waitFor({ state: 'hidden' });
  await close();

  const again = await openForm(context);
  const stored = widget(again.page, 'groupcheck_Envio').locator('input');
  await stored.waitFor({ state: 'visible' });
  assert.equal(await stored.isChecked(), false, 'the type keeps the group switched off');
  await again.close();
});
