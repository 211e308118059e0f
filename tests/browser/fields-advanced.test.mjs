// The capture-zone dialog's advanced extraction: steps added, edited, moved and deleted; the
// preview on the fixture document's address block; presets; and the two small dialogs that
// other screens open (the regular-expression editor and the variables reference).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { assertVisible, saveScreenshot } from './helpers.mjs';
import { closeDialog, openZone, resultIs, signIn, storedZone, useFieldsServer, widget } from './fields-helpers.mjs';

const context = useFieldsServer(test);

async function openAdvanced(page, button) {
  await openZone(page, button);
  await widget(page, 'field_properties_menu').getByText('Extracción Adv.').click();
  await widget(page, 'advfld_tree').waitFor();
}

// The tree's node texts, the selected one marked with "*".
async function treeNodes(page) {
  const nodes = widget(page, 'advfld_tree').locator('.webui-tree-node');
  const out = [];
  for (let i = 0; i < (await nodes.count()); ++i) {
    const node = nodes.nth(i);
    const text = (await node.textContent()).replace(/[\u25b8\u25be]/g, '').trim();
    out.push(((await node.getAttribute('class')) ?? '').includes('table-active') ? `*${text}` : text);
  }
  return out;
}

async function treeIs(page, expected) {
  const deadline = Date.now() + 20000;
  let nodes = [];
  while (Date.now() < deadline) {
    nodes = await treeNodes(page);
    if (JSON.stringify(nodes) === JSON.stringify(expected)) return;
    await page.waitForTimeout(100);
  }
  assert.deepEqual(nodes, expected);
}

function node(page, text) {
  return widget(page, 'advfld_tree').locator('.webui-tree-node', { hasText: text });
}

// The open one of a kind of dialog (a closed one may stay in the page, hidden, until the
// field dialog ends).
function shown(page, name) {
  return page.locator(`[data-name="${name}"] .modal-content >> visible=true`);
}

function stepDialog(page) {
  return shown(page, 'advfld_step');
}

function inStep(page, name) {
  return stepDialog(page).locator(`[data-name="${name}"]`);
}

// Fills the open step dialog and ends it with "Aceptar" (or Enter).
async function fillStep(page, { list, target, line, onlyIfEmpty, enter = false }) {
  const box = stepDialog(page);
  await box.waitFor();
  if (list !== undefined) await inStep(page, 'advfld_zaredorudu').fill(list);
  if (target !== undefined) await inStep(page, 'advfld_sendto').fill(target);
  if (line !== undefined) await inStep(page, 'advfld_search_in').fill(line);
  if (onlyIfEmpty !== undefined) await inStep(page, 'advfld_onlyifempty').locator('input').setChecked(onlyIfEmpty);
  await page.keyboard.press('Escape');  // closes an open suggestion list
  if (enter) await inStep(page, 'advfld_search_in').press('Enter');
  else await inStep(page, 'advfld_ok').click();
  await box.waitFor({ state: 'hidden' });
}

async function addStep(page, menuButton, entry, values) {
  await widget(page, menuButton).click();
  await page.getByRole('menuitem', { name: entry }).click();
  await fillStep(page, values);
}

async function addAddressSteps(page) {
  await addStep(page, 'advfld_search', 'Añadir búsqueda en Zaredorudus', { list: 'SUPPLIERS_LIST', target: 'Proveedor' });
  await addStep(page, 'advfld_extract', 'Copiar una línea del resultado', { target: 'Calle', line: '2' });
  await addStep(page, 'advfld_extract', 'Primera palabra de una línea', { target: 'Codigo', line: 'Última línea' });
  await addStep(page, 'advfld_extract', 'Última palabra de una línea', { target: 'Ciudad', line: '-1', onlyIfEmpty: true, enter: true });
}

const kAddressTree = [
  'Extracción avanzada', 'OnExtractBegins', 'OnExtractEnds', 'Zaredor-Udu SUPPLIERS_LIST(Proveedor)',
  'Extraer línea as Calle', 'Extraer primera palabra as Codigo', 'Extraer última palabra as Ciudad',
];

test('steps of each kind are added, edited, moved at both ends and deleted, and stored with the type', async () => {
  const { page, close } = await signIn(context, 'ana');
  await openAdvanced(page, 'open_Direccion');
  await treeIs(page, ['Extracción avanzada', 'OnExtractBegins', 'OnExtractEnds']);
  for (const [name, tip] of [['advfld_load', 'Cargar plantilla'], ['advfld_save', 'Salvar como plantilla'],
    ['advfld_search', 'Buscar valores'], ['advfld_extract', 'Extraer valores'], ['advfld_up', 'Mover arriba'],
    ['advfld_down', 'Mover abajo'], ['advfld_edit', 'Editar'], ['advfld_delete', 'Eliminar'],
    ['advfld_preview', 'Refrescar resultados']]) {
    await assertVisible(widget(page, name), name);
    // The tooltip in the session's language.
    assert.ok((await widget(page, name).getAttribute('title'))?.length > 0, tip);
  }
  await widget(page, 'advfld_extract').click();
  await saveScreenshot(page, 'fields-advanced-menu');
  await page.keyboard.press('Escape');
  await addAddressSteps(page);
  await treeIs(page, kAddressTree);
  await saveScreenshot(page, 'fields-advanced-tree');

  // A step node opens its events; an event node is no step: editing and deleting do nothing.
  await node(page, 'Zaredor-Udu').locator('.webui-tree-toggle').click();
  await node(page, 'OnNotFound').waitFor();
  await node(page, 'OnFound').click();
  await widget(page, 'advfld_delete').click();
  await widget(page, 'advfld_edit').click();
  assert.equal(await stepDialog(page).count(), 0);
  await node(page, 'Zaredor-Udu').locator('.webui-tree-toggle').click();
  await node(page, 'OnFound').waitFor({ state: 'detached' });

  // Editing shows the stored line: a number as the sixth suggestion.
  await node(page, 'Extraer línea as Calle').click();
  await widget(page, 'advfld_edit').click();
  await stepDialog(page).waitFor();
  assert.equal(await stepDialog(page).locator('.modal-title').textContent(), 'Editar línea');
  assert.equal(await inStep(page, 'advfld_search_in').inputValue(), '2');
  assert.equal(await inStep(page, 'advfld_sendto').inputValue(), 'Calle');
  // The arrow offers every choice, whatever the edit shows.
  await inStep(page, 'advfld_search_in').focus();
  await page.keyboard.press('ArrowDown');
  await page.locator('.webui-suggest-row').first().waitFor();
  assert.equal(await page.locator('.webui-suggest-row').count(), 6);
  assert.equal(await page.locator('.webui-suggest-row').last().textContent(), '2');
  await saveScreenshot(page, 'fields-advanced-step');
  await page.keyboard.press('Escape');
  await inStep(page, 'advfld_cancel').click();
  await stepDialog(page).waitFor({ state: 'hidden' });
  await node(page, 'Extraer línea as Calle').click();
  await widget(page, 'advfld_edit').click();
  await fillStep(page, { target: 'Direccion' });
  await treeIs(page, kAddressTree.map((t) => t.replace('as Calle', 'as Direccion')));

  // Moves: the moved step stays selected; at the ends nothing changes.
  await node(page, 'Zaredor-Udu').click();
  await widget(page, 'advfld_up').click();
  await widget(page, 'advfld_down').click();
  await treeIs(page, ['Extracción avanzada', 'OnExtractBegins', 'OnExtractEnds', 'Extraer línea as Direccion',
    '*Zaredor-Udu SUPPLIERS_LIST(Proveedor)', 'Extraer primera palabra as Codigo', 'Extraer última palabra as Ciudad']);
  await node(page, 'Extraer última palabra').click();
  await widget(page, 'advfld_down').click();
  await widget(page, 'advfld_up').click();
  await treeIs(page, ['Extracción avanzada', 'OnExtractBegins', 'OnExtractEnds', 'Extraer línea as Direccion',
    'Zaredor-Udu SUPPLIERS_LIST(Proveedor)', '*Extraer última palabra as Ciudad', 'Extraer primera palabra as Codigo']);
  await widget(page, 'advfld_delete').click();
  await treeIs(page, ['Extracción avanzada', 'OnExtractBegins', 'OnExtractEnds', 'Extraer línea as Direccion',
    'Zaredor-Udu SUPPLIERS_LIST(Proveedor)', 'Extraer primera palabra as Codigo']);

  await closeDialog(page);
  const stored = (await storedZone(page, 'Direccion')).properties.advextract;
  const steps = [...stored.matchAll(/<step ([^>]*?)\/?>/g)].map((m) => Object.fromEntries(
    [...m[1].matchAll(/(\w+)="([^"]*)"/g)].map((a) => [a[1], a[2]])));
  assert.deepEqual(steps.map((s) => [s.type, s.line, s.itag_list, s.target_field, s.only_if_empty]), [
    ['6', '2', '', 'Direccion', '0'],
    ['0', '0', 'SUPPLIERS_LIST', 'Proveedor', '0'],
    ['7', '-11000', '', 'Codigo', '0'],
  ]);
  await close();
});

async function previewRows(page) {
  const rows = widget(page, 'advfld_preview_table').locator('tr');
  const out = [];
  for (let i = 1; i < (await rows.count()); ++i) {
    const row = rows.nth(i);
    const icon = (await row.locator('img').getAttribute('src')).replace(/.*\//, '');
    const cells = await row.locator('td').allTextContents();
    out.push([icon, cells[1].replace(/ - .*/, ''), cells[2], cells[3]]);
  }
  return out;
}

test('the preview runs the steps on the address block and changes nothing', async () => {
  const { page, close } = await signIn(context, 'ana');
  await openAdvanced(page, 'open_Direccion');
  const headers = await widget(page, 'advfld_preview_table').locator('tr').first().locator('th, td').allTextContents();
  assert.equal(headers.length, 3);
  // The first test's steps may be stored already; start from an empty list.
  for (let n = (await treeNodes(page)).length; n > 3; --n) {
    await widget(page, 'advfld_tree').locator('.webui-tree-node').nth(3).click();
    await widget(page, 'advfld_delete').click();
    await page.waitForFunction((count) => document.querySelectorAll('[data-name="advfld_tree"] .webui-tree-node').length === count, n - 1);
  }
  await treeIs(page, ['Extracción avanzada', 'OnExtractBegins', 'OnExtractEnds']);
  await addStep(page, 'advfld_search', 'Añadir búsqueda en Zaredorudus', { list: 'SUPPLIERS_LIST', target: 'Proveedor', line: 'Todo el texto' });
  await addStep(page, 'advfld_search', 'Añadir búsqueda en Zaredorudus', { list: 'BUYERS_LIST', target: 'Texto', line: 'Todo el texto' });
  await addStep(page, 'advfld_extract', 'Copiar una línea del resultado', { target: 'Calle', line: 'Líneas intermedias' });
  await addStep(page, 'advfld_extract', 'Primera palabra de una línea', { target: 'Codigo', line: 'Última línea' });
  await addStep(page, 'advfld_extract', 'Última palabra de una línea', { target: 'Ciudad', line: '-1', onlyIfEmpty: true });
  await addStep(page, 'advfld_extract', 'Última palabra de una línea', { target: 'Importe', line: '-1', onlyIfEmpty: true });
  await addStep(page, 'advfld_extract', 'Copiar una línea del resultado', { target: 'Casilla', line: '7' });
  await widget(page, 'advfld_preview').click();
  await widget(page, 'advfld_preview_table').locator('tr').nth(7).waitFor();
  const top = await widget(page, 'advfld_preview_table').locator('tr').first().locator('th, td').allTextContents();
  assert.equal(top[0], '#');
  assert.deepEqual(await previewRows(page), [
    ['check.png', 'Zaredor-Udu SUPPLIERS_LIST', 'Proveedor', 'ACME S.A.'],
    ['error.png', 'Zaredor-Udu BUYERS_LIST', 'Texto', ''],
    ['check.png', 'Extraer línea', 'Calle', 'Calle Mayor 5'],
    ['check.png', 'Extraer primera palabra', 'Codigo', '28001'],
    ['error.png', 'Extraer última palabra', 'Ciudad', 'Sevilla'],
    ['check.png', 'Extraer última palabra', 'Importe', 'Madrid'],
    ['error.png', 'Extraer línea', 'Casilla', ''],
  ]);
  await saveScreenshot(page, 'fields-advanced-preview');
  await widget(page, 'advfld_preview').click();
  await page.waitForTimeout(300);
  assert.equal((await previewRows(page))[5][3], 'Madrid');  // the preview wrote nothing into "Importe"
  await closeDialog(page);
  await close();
});

function presetDialog(page) {
  return shown(page, 'advfld_preset');
}

async function presetName(page, name) {
  await presetDialog(page).waitFor();
  await presetDialog(page).locator('[data-name="advfld_preset_name"]').fill(name);
  await presetDialog(page).locator('[data-name="advfld_preset_ok"]').click();
}

function messageBox(page) {
  return page.locator('.modal-content >> visible=true', { has: page.locator('.webui-msgbox-text') });
}

async function refused(page) {
  await messageBox(page).waitFor();
  assert.match(await messageBox(page).locator('.webui-msgbox-text').textContent(), /Nombre de plantilla no es válido\./);
  await messageBox(page).getByRole('button').click();
  await messageBox(page).waitFor({ state: 'hidden' });
  assert.ok(await presetDialog(page).isVisible());
}

test('a preset is saved, an overwrite refused, bad names refused, and it loads into another field only', async () => {
  const { page, close } = await signIn(context, 'ana');
  await openAdvanced(page, 'open_Importe');
  await addStep(page, 'advfld_extract', 'Copiar una línea del resultado', { target: 'Calle', line: '3' });
  await addStep(page, 'advfld_extract', 'Última palabra de una línea', { target: 'Ciudad', line: 'Última línea' });
  for (const mode of ['advfld_save', 'advfld_load']) {
    await widget(page, mode).click();
    for (const bad of ['a/b', 'a\\b', '..', '../x']) {
      await presetName(page, bad);
      await refused(page);
    }
    await presetDialog(page).locator('[data-name="advfld_preset_cancel"]').click();
    await presetDialog(page).waitFor({ state: 'hidden' });
  }
  await widget(page, 'advfld_load').click();
  await presetName(page, 'direcciones');
  await refused(page);
  await presetDialog(page).locator('[data-name="advfld_preset_cancel"]').click();
  await widget(page, 'advfld_save').click();
  await presetName(page, 'direcciones');
  await presetDialog(page).waitFor({ state: 'hidden' });
  // Saving again under the name asks; Cancel keeps the dialog open.
  await widget(page, 'advfld_save').click();
  await presetName(page, 'direcciones');
  await messageBox(page).waitFor();
  assert.match(await messageBox(page).locator('.webui-msgbox-text').textContent(), /¿Desea sobreescribir una plantilla existente\?/);
  await messageBox(page).getByRole('button', { name: 'Cancel', exact: true }).click();
  await messageBox(page).waitFor({ state: 'hidden' });
  assert.ok(await presetDialog(page).isVisible());
  await presetDialog(page).locator('[data-name="advfld_preset_cancel"]').click();
  await closeDialog(page);

  // Another field of the job: the preset is offered only under the field it was saved for.
  await openAdvanced(page, 'open_Texto');
  await widget(page, 'advfld_load').click();
  await presetName(page, 'direcciones');
  await refused(page);
  await presetDialog(page).locator('[data-name="advfld_preset_cancel"]').click();
  await closeDialog(page);
  await openAdvanced(page, 'open_Importe');
  await treeIs(page, ['Extracción avanzada', 'OnExtractBegins', 'OnExtractEnds', 'Extraer línea as Calle', 'Extraer última palabra as Ciudad']);
  await node(page, 'Extraer línea').click();
  await widget(page, 'advfld_delete').click();
  await treeIs(page, ['Extracción avanzada', 'OnExtractBegins', 'OnExtractEnds', 'Extraer última palabra as Ciudad']);
  await widget(page, 'advfld_load').click();
  await presetDialog(page).waitFor();
  await presetDialog(page).locator('[data-name="advfld_preset_name"]').focus();
  await page.keyboard.press('ArrowDown');
  await page.locator('.webui-suggest-row').first().waitFor();
  assert.deepEqual(await page.locator('.webui-suggest-row').allTextContents(), ['direcciones']);
  await page.keyboard.press('Escape');
  await presetName(page, 'direcciones');
  await presetDialog(page).waitFor({ state: 'hidden' });
  await treeIs(page, ['Extracción avanzada', 'OnExtractBegins', 'OnExtractEnds', 'Extraer línea as Calle', 'Extraer última palabra as Ciudad']);
  await closeDialog(page);
  await close();
});

test('the expression editor: Cancel, an emptied line, Enter; the variables reference', async () => {
  const { page, close } = await signIn(context, 'ana');
  const editor = () => widget(page, 'regexpedit').locator('.modal-content').first();
  await widget(page, 'open_regexp').click();
  await editor().waitFor();
  assert.equal(await widget(page, 'regexpedit').locator('.modal-title').textContent(), 'Expresión regular');
  assert.equal(await widget(page, 'regexpedit_text').inputValue(), '^[0-9]+$');
  await saveScreenshot(page, 'fields-regexpedit');
  await widget(page, 'regexpedit_text').fill('changed');
  await widget(page, 'regexpedit_cancel').click();
  await resultIs(page, 'regexp 0 [^[0-9]+$]');
  await widget(page, 'open_regexp').click();
  await widget(page, 'regexpedit_text').fill('');
  await widget(page, 'regexpedit_ok').click();
  await resultIs(page, 'regexp 1 []');
  await widget(page, 'open_regexp').click();
  await widget(page, 'regexpedit_text').fill('[A-Z]{3}-\\d+');
  await widget(page, 'regexpedit_text').press('Enter');
  await resultIs(page, 'regexp 1 [[A-Z]{3}-\\d+]');

  await widget(page, 'open_variables').click();
  const table = widget(page, 'wizvars_table');
  await table.waitFor();
  const rows = table.locator('tr');
  assert.equal(await rows.count(), 12);
  const all = [];
  for (let i = 1; i < 12; ++i) all.push(await rows.nth(i).locator('td').allTextContents());
  assert.deepEqual(all.map((r) => r[1]), ['%varnex_user%', '%station_date_DD%', '%station_date_MM%',
    '%station_date_Month_Name%', '%station_date_YY%', '%station_date_YYYY%', '%station_date_HH%',
    '%station_date_MI%', '%station_date_SC%', '%station_date_full%', '%station_date_system%']);
  assert.ok(all.every((r) => r[0] === all[0][0] && r[0].length > 0));
  assert.equal(all[0][2], 'ana');
  assert.match(all[9][2], /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}$/);
  assert.match(all[10][2], /\d/);
  assert.deepEqual(all.slice(1, 9).map((r) => r[2]), ['', '', '', '', '', '', '', '']);
  const box = await widget(page, 'var_wiz').locator('.modal-dialog, .modal-content').first().boundingBox();
  assert.ok(box.width >= 840, `width ${box.width}`);
  await saveScreenshot(page, 'fields-variables');
  await widget(page, 'var_wiz_close').click();
  await resultIs(page, 'variables closed');
  await close();
});
