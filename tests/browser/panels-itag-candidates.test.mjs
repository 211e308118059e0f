// The Zaredor-Udu candidates dialog on the panels test server, on the candidates that the
// fixture batch "Etiquetas\IT001" keeps for its first document (see
// programs/tests/itag_testdata.h): the columns and row marks, taking a candidate, the
// editors' menus, the question before switching a tag off in a field that is not the key,
// and switching Zaredor-Udu reading of the field off for the key.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WINDOW_SIZES, assertVisible, saveScreenshot, signInAs, widget } from './helpers.mjs';
import { panelsQuery, usePanelsServer } from './panels-helpers.mjs';

const context = usePanelsServer(test, 'varn-panels-itagcand-');
const query = (sql) => panelsQuery(context, sql);

async function open(user, field) {
  const session = await signInAs(context, user, (page) => widget(page, 'open_itag_candidates'));
  await widget(session.page, 'itag_field').fill(field);
  await widget(session.page, 'open_itag_candidates').click();
  await widget(session.page, 'qmk_dlg_itagcandidates').locator('.modal-dialog').waitFor();
  return session;
}

async function rows(page) {
  return widget(page, 'itagcand_table').locator('tbody tr').evaluateAll((all) => all.map((row) => ({
    cells: [...row.querySelectorAll('td')].map((cell) => cell.textContent.trim()),
    danger: row.classList.contains('danger'),
    success: row.classList.contains('success'),
  })));
}

test('the candidates with their marks; taking one writes the field and teaches the choice', async () => {
  const { page, close } = await open('ana', 'Referencia');
  const dialog = widget(page, 'qmk_dlg_itagcandidates');
  assert.match(await dialog.locator('.modal-title').textContent(), /\(Referencia\)$/);
  assert.deepEqual(await dialog.locator('thead th').allTextContents(), ['I-Tag', 'Texto', 'Resultado', 'Puntuación',
    'Página']);
  const shown = await rows(page);
  assert.deepEqual(shown.map((row) => row.cells.slice(1)), [
    ['Nº pedido PED-1', 'PED-1', '0.9000', '1'],
    ['Referencia REF-2', 'REF-2', '0.5000', '1'],
    ['Ref. interna INT-9', 'INT-9', '0.3000', '1'],
    ['Ref. cliente ACME-REF', 'ACME-REF', '0.2000', '1']]);
  assert.deepEqual(shown.map((row) => [row.success, row.danger]), [[true, false], [false, false], [false, true],
    [false, true]]);
  assert.match(shown[2].cells[0], /\(Desactivada\)/);
  assert.match(shown[3].cells[0], /\(Ignorada\)/);
  // Only usable candidates are links.
  assert.equal(await widget(page, 'itagcand_take_2').count(), 0);
  assert.match(await widget(page, 'itagcand_reading').textContent(), /Desactivar lectura i-Tag/);
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    for (const name of ['itagcand_take_1', 'itagcand_menu_1', 'itagcand_reading', 'itagcand_close'])
      await assertVisible(widget(page, name), `${name} at ${size.width}x${size.height}`);
    await saveScreenshot(page, 'itag-candidates');
  }
  await widget(page, 'itagcand_take_1').click();
  await dialog.locator('.modal-dialog').waitFor({ state: 'detached' });
  assert.equal(await widget(page, 'itag_result').textContent(), 'changed');
  const props = await widget(page, 'itag_props').textContent();
  for (const part of ['Referencia=REF-2;', 'sysval_dbLookupField_Referencia=Referencia REF-2;',
    'sysval_dbKeyvalField_Referencia=Referencia;', 'sysval_dbKeyvalType_Referencia=1;', 'sysval_Referencia=1;',
    'page_trigger_stat=1;'])
    assert.ok(props.includes(part), `${part} in ${props}`);
  assert.deepEqual(query("SELECT KIND, RESULT, MKVALUE FROM varnsys_pattern_learning"), [['take', 'REF-2', 'P1']]);
  await close();
});

test('switching a tag off asks first outside the key field; reading off for the key', async () => {
  const { page, close } = await open('ana', 'Referencia');
  await widget(page, 'itagcand_menu_1').click();
  await page.getByRole('menuitem', { name: 'Desactivar esta Zaredorudu (global)' }).click();
  const box = page.locator('.modal-dialog').last();
  await box.waitFor();
  assert.match(await box.textContent(), /afectará al reconocimiento en todos los tipos/);
  await box.getByRole('button', { name: 'Yes' }).click();
  const off = () => query("SELECT ACTIVE FROM varnsys_patterns WHERE SEARCH_PATTERN = 'Referencia'")[0][0];
  for (let i = 0; i < 50 && off() !== '0'; ++i) await new Promise((resolve) => setTimeout(resolve, 100));
  assert.equal(off(), '0');
  await widget(page, 'itagcand_reading').click();
  await page.waitForFunction(() => document.querySelector('[data-name="itagcand_reading"]').classList
    .contains('btn-danger'));
  assert.match(await widget(page, 'itagcand_reading').textContent(), /DESACTIVADA/);
  assert.ok(await widget(page, 'itagcand_reading').isDisabled());
  const jobId = query("SELECT id_job FROM qmv_jobs WHERE job_name = 'Etiquetas'")[0][0];
  assert.deepEqual(query(`SELECT value FROM varnsys_masterkey_params WHERE mkey = 'P1' AND name = ` +
    `'${jobId}_Referencia_itag_read_disabled'`), [['1']]);
  await widget(page, 'itagcand_close').click();
  await widget(page, 'itag_result').filter({ hasText: 'changed' }).waitFor();
  assert.equal(await widget(page, 'itag_result').textContent(), 'changed');
  await close();
});

test('the key field asks nothing and offers to ignore other tags once each', async () => {
  const { page, close } = await open('ana', 'Proveedor');
  assert.equal(await widget(page, 'itagcand_reading').count(), 0);  // the master field has no reading switch
  await widget(page, 'itagcand_menu_0').click();
  const items = await page.getByRole('menuitem', { name: /^Ignorar \[/ }).allTextContents();
  assert.deepEqual(items, ['Ignorar [ACME S.A.] si aparece junto a [Beta SL:P2]']);
  await page.getByRole('menuitem', { name: 'Desactivar esta Zaredorudu', exact: true }).click();
  const off = () => query("SELECT ACTIVE FROM varnsys_patterns WHERE SEARCH_PATTERN = 'ACME S.A.'")[0][0];
  for (let i = 0; i < 50 && off() !== '0'; ++i) await new Promise((resolve) => setTimeout(resolve, 100));
  assert.equal(off(), '0');
  await widget(page, 'itagcand_close').click();
  await close();
});

test('a user who is not an editor sees no menus and no reading switch, and can still take one', async () => {
  const { page, close } = await open('pedro', 'Referencia');
  assert.equal(await widget(page, 'itagcand_menu_0').count(), 0);
  assert.equal(await widget(page, 'itagcand_reading').count(), 0);
  await widget(page, 'itagcand_take_0').click();
  await widget(page, 'qmk_dlg_itagcandidates').locator('.modal-dialog').waitFor({ state: 'detached' });
  assert.match(await widget(page, 'itag_props').textContent(), /Referencia=PED-1;/);
  await close();
});
