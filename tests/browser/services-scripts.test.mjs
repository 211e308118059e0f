// Core scripts that ask the user: a message box whose answer the script uses, the selection
// dialog returning the chosen row's value, and the field requests the script leaves behind.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { signIn, useServicesServer, widget } from './services-helpers.mjs';

const context = useServicesServer(test);

async function runScript(page, source) {
  await widget(page, 'script').fill(source);
  await widget(page, 'run_script').click();
}

const QUESTION = `
local answer = host.MsgBox("Pregunta", "¿Marcar el importe?", 4)
if answer == 6 then host.aut_field_setfocus("importe") else host.aut_field_setfocus("notas") end
host.aut_field_enable("importe", answer == 6)
host.aut_field_show("notas", answer ~= 6)
`;

test('a script waits for the message box and uses the answer', async () => {
  const { page, close } = await signIn(context, 'ana');
  const cases = [
    { button: 'Yes', result: 'ok focus=importe enable:importe=1 show:notas=0' },
    { button: 'No', result: 'ok focus=notas enable:importe=0 show:notas=1' },
  ];
  for (const { button, result } of cases) {
    await runScript(page, QUESTION);
    const box = page.locator('.modal-content', { hasText: '¿Marcar el importe?' });
    await box.waitFor();
    assert.equal(await box.getByRole('button').count(), 2, 'type 4 offers Yes and No');
    await box.getByRole('button', { name: button, exact: true }).click();
    await widget(page, 'result').getByText(result, { exact: true }).waitFor();
  }
  await close();
});

test('an unknown message-box type offers Ok, answers 1, and shows at most 1200 characters', async () => {
  const { page, close } = await signIn(context, 'luis');
  await runScript(page, 'host.aut_field_setfocus("answer:" .. host.MsgBox("Aviso", string.rep("x", 1500), 9))');
  const box = page.locator('.modal-content', { hasText: 'xxxx' });
  await box.waitFor();
  assert.deepEqual(await box.getByRole('button').allTextContents(), ['Ok']);
  assert.equal((await box.locator('.webui-msgbox-text').textContent()).length, 1200);
  await box.getByRole('button', { name: 'Ok' }).click();
  await widget(page, 'result').getByText('ok focus=answer:1', { exact: true }).waitFor();
  await close();
});

const SELECTION = `
host.dlg_seloption_prepare("Proveedores", "Elija un proveedor")
host.dlg_seloption_add_column("Nombre", "sz:100")
host.dlg_seloption_add_column("Ciudad", "sz:50|align:Right")
local rows = { {"P-1", "Acme", "Madrid"}, {"P-2 Ñandú", "Bolsas SUR", "Sevilla"}, {"P-3", "Cierres", "Bilbao"} }
for _, row in ipairs(rows) do
  local r = host.dlg_seloption_add_row(row[1])
  host.dlg_seloption_setrowtext(r, 1, row[2])
  host.dlg_seloption_setrowtext(r, 2, row[3])
end
host.aut_field_setfocus("chosen:" .. host.dlg_seloption_show())
`;

test('the selection dialog filters its rows and returns the chosen row to the script', async () => {
  const { page, close } = await signIn(context, 'luis');
  await runScript(page, SELECTION);
  const dialog = widget(page, 'seloption_dialog');
  await dialog.getByText('Elija un proveedor').waitFor();
  const ok = widget(page, 'seloption_ok');
  assert.equal(await ok.isDisabled(), true, 'no row chosen yet');
  assert.equal(await dialog.locator('.webui-tv-row').count(), 3);
  // Lower case finds the upper-case text inside a longer cell, and selects the first match.
  await widget(page, 'seloption_filter').pressSequentially('sur');
  await page.waitForFunction(() => document.querySelectorAll('[data-name="seloption_dialog"] .webui-tv-row').length === 1);
  await page.waitForFunction(() => !document.querySelector('[data-name="seloption_ok"]').disabled);
  assert.equal(await dialog.locator('.webui-tv-cell.text-end').first().textContent(), 'Sevilla');
  await ok.click();
  await widget(page, 'result').getByText('ok focus=chosen:P-2 Ñandú', { exact: true }).waitFor();

  // Cancelling gives the script no choice; the same rows come back without a new prepare.
  await runScript(page, 'host.aut_field_setfocus("chosen:" .. host.dlg_seloption_show())');
  await dialog.locator('.webui-tv-row').nth(2).click();
  await widget(page, 'seloption_cancel').click();
  await widget(page, 'result').getByText('ok focus=chosen:', { exact: true }).waitFor();
  await close();
});
