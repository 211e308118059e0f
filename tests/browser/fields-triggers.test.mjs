// The capture-zone dialog's linked triggers and deleting the zone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { saveScreenshot } from './helpers.mjs';
import { closeDialog, fieldDialog, openZone, resultIs, signIn, storedZone, useFieldsServer, widget } from './fields-helpers.mjs';

const context = useFieldsServer(test);

async function triggerRows(page) {
  const rows = widget(page, 'field_triggers').locator('tbody tr');
  const out = [];
  for (let i = 0; i < (await rows.count()); ++i) {
    const row = rows.nth(i);
    const cells = await row.locator('td').allTextContents();
    out.push([cells[0], cells[1], ((await row.getAttribute('class')) ?? '').trim()]);
  }
  return out;
}

test('opened from the trigger error mark it shows the linked triggers; unlinking frees the page choice', async () => {
  const { page, close } = await signIn(context, 'ana');
  await openZone(page, 'open_Enlazado_err');
  assert.match(await widget(page, 'field_properties_menu').locator('.active').textContent(), /Triggers Enlazados/);
  await widget(page, 'field_triggers').waitFor();
  assert.deepEqual(await triggerRows(page), [
    ['CABECERA', 'Found', 'success'],
    ['NOEXISTE', 'Unknown trigger', 'danger'],
    ['PIE', 'Not Found', 'warning'],
  ]);
  await saveScreenshot(page, 'fields-triggers-1280x1000');
  await widget(page, 'field_properties_menu').getByText('Captura datos').click();
  assert.equal(await widget(page, 'field_ZonePage').locator('option:checked').textContent(), 'Vinculado a trigger');
  assert.equal(await widget(page, 'field_ZonePage').isDisabled(), true);
  await widget(page, 'field_properties_menu').getByText('Triggers Enlazados').click();
  for (const row of [2, 1, 3]) {
    await widget(page, `field_unlink_${row}`).click();
    await page.waitForFunction((r) => document.querySelector(`[data-name="field_unlink_${r}"]`).disabled, row);
  }
  const rows = await triggerRows(page);
  assert.deepEqual(rows.map((r) => r[1]), ['Unlinked', 'Unlinked', 'Unlinked']);
  assert.deepEqual(rows.map((r) => r[2].includes('danger')), [true, true, true]);
  assert.match(await widget(page, 'field_unlink_1').locator('img').getAttribute('src'), /16x16\/delete\.png$/);
  await widget(page, 'field_properties_menu').getByText('Captura datos').click();
  assert.equal(await widget(page, 'field_ZonePage').isDisabled(), false);
  assert.equal(await widget(page, 'field_ZonePage').locator('option:checked').textContent(), 'Primera');
  await closeDialog(page);
  assert.equal((await storedZone(page, 'Enlazado')).properties.linkedtriggers, '');
  await close();
});

test('"Borrar zona" asks first: Cancel keeps the zone, Yes removes it and closes', async () => {
  const { page, close } = await signIn(context, 'ana');
  await openZone(page, 'open_Casilla');
  await widget(page, 'field_delete').click();
  // The question in the session's language ("¿Está seguro?", caption "Atención").
  const ask = page.locator('.modal-content', { has: page.locator('.webui-msgbox-text') });
  await ask.waitFor();
  assert.match(await ask.locator('.webui-msgbox-text').textContent(), /¿Está seguro\?|Are you sure\?/);
  await ask.getByRole('button', { name: 'Cancel', exact: true }).click();
  await ask.waitFor({ state: 'detached' });
  assert.ok(await fieldDialog(page).isVisible());
  assert.ok(await storedZone(page, 'Casilla'));
  await widget(page, 'field_delete').click();
  await ask.getByRole('button', { name: 'Yes', exact: true }).click();
  await resultIs(page, 'result 1');
  assert.equal(await storedZone(page, 'Casilla'), null);
  await close();
});

test('the dialog opens only while the user holds the type\'s check-out', async () => {
  const { page, close } = await signIn(context, 'ana');
  await widget(page, 'open_unchecked').click();
  await resultIs(page, 'result 0');
  assert.equal(await widget(page, 'field_properties').count(), 0);
  await openZone(page, 'open_Codigo');
  await closeDialog(page);
  await close();
});
