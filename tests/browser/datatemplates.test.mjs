// The data templates screen ("/DataTemplates") as an administrator uses it, on the test
// server whose schema folder the tests fill: creating templates (the core refusing an empty
// name), the schema tree of a schema and of its "xsd:"-prefixed copy, instances added and
// deleted (the nested ones with them), the instance form storing its codes, a schema file that
// went away, deleting a template; and the icon picker on the test server's dashboard.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { WINDOW_SIZES, assertScreen, saveScreenshot, widget } from './helpers.mjs';
import { expand, node, openTemplates as openTemplatesOf, schemaFolder, select, signedIn, useTemplatesServer }
  from './templates-helpers.mjs';
import { answer, dialog, messageBox } from './users-admin-helpers.mjs';

const FIXTURE = path.join(import.meta.dirname, '..', 'fixtures', 'datatemplates', 'invoice.xsd');

const run = useTemplatesServer(test);

function query(sql) {
  const text = execFileSync('sqlite3', ['-separator', '\t', path.join(run.server.env.VARN_DATA_DIR, 'varn.db'), sql],
    { encoding: 'utf8' });
  return text.split('\n').filter((line) => line.length > 0).map((line) => line.split('\t'));
}

function writeSchemas() {
  const folder = schemaFolder(run);
  copyFileSync(FIXTURE, path.join(folder, 'a_invoice.xsd'));
  const prefixed = readFileSync(FIXTURE, 'utf8').replaceAll('xs:', 'xsd:').replace('xmlns:xs=', 'xmlns:xsd=');
  writeFileSync(path.join(folder, 'b_invoice_xsd.xsd'), prefixed);
  copyFileSync(FIXTURE, path.join(folder, 'c_gone.xsd'));
}

// The drawn nodes of the schema tree: depth (by indentation) and text, one line each.
async function treeLines(page) {
  return widget(page, 'data_template_tree').locator('.webui-tree-node').evaluateAll((nodes) =>
    nodes.map((n) => `${parseInt(n.style.paddingLeft, 10) / 18} ${n.querySelector('[data-c="0"]').textContent.trim()}`));
}

async function openTemplate(page, name) {
  await select(page, 'data_templates_list', name);
  await node(page, 'data_template_tree', 'XSD tipo complejo').waitFor();
  await expand(page, 'XSD tipo complejo');
  await expand(page, 'Invoice');
}

async function createTemplate(page, name, xsd, description = '') {
  await widget(page, 'create_template').click();
  const form = dialog(page, 'qmk_dlg_create_template');
  await form.waitFor();
  await form.locator('[data-name="template_name"]').fill(name);
  await form.locator('[data-name="template_xsd"]').selectOption(xsd);
  await form.locator('[data-name="template_description"]').fill(description);
  return form;
}

async function addInstance(page, text, nth = 0) {
  await select(page, 'data_template_tree', text, nth);
  await widget(page, 'add_instance').click();
}

function templateId(name) {
  return query(`SELECT id FROM qmv_data_templates WHERE name = '${name}'`)[0][0];
}

// Waits (as long as the test may run) until `condition` holds.
async function until(condition) {
  while (!condition()) await new Promise((resolve) => setTimeout(resolve, 50));
}

const TREE = [
  '0 XSD tipo complejo',
  '1 Invoice',
  '2 (error) Number',
  '2 (error) Customer',
  '2 Currency',
  '2 Note',
  '2 (error) Copies',
  '2 Line',
  '3 Amount',
  '2 (error) Tax',
  '2 Cash',
  '2 Card',
  '0 XSD tipos simples',
];

test('templates are created from the schema folder; an empty name is refused by the core', async () => {
  writeSchemas();
  const page = await openTemplatesOf(run);
  const form = await createTemplate(page, '', 'a_invoice.xsd', 'kept <text>');
  assert.deepEqual(await form.locator('[data-name="template_xsd"] option').allTextContents(),
    ['a_invoice.xsd', 'b_invoice_xsd.xsd', 'c_gone.xsd']);
  assert.equal(await form.locator('[data-name="template_copyfrom"]').isDisabled(), true);
  await saveScreenshot(page, 'datatemplates-create');
  await form.locator('[data-name="template_create"]').click();
  await answer(page, 'El nombre de la plantilla está vacío');
  assert.equal(await form.locator('[data-name="template_description"]').inputValue(), 'kept <text>');
  assert.equal(query('SELECT COUNT(*) FROM qmv_data_templates')[0][0], '0');
  await form.locator('[data-name="template_name"]').fill('Facturas');
  await form.locator('[data-name="template_name"]').press('Enter');
  await form.waitFor({ state: 'detached' });
  await node(page, 'data_templates_list', 'Facturas').waitFor();
  const xsdForm = await createTemplate(page, 'Facturas xsd:', 'b_invoice_xsd.xsd');
  await xsdForm.locator('[data-name="template_create"]').click();
  await node(page, 'data_templates_list', 'Facturas xsd:').waitFor();
  const cancelled = await createTemplate(page, 'Nunca', 'a_invoice.xsd');
  await cancelled.locator('[data-name="template_cancel"]').click();
  await cancelled.waitFor({ state: 'detached' });
  assert.deepEqual(query('SELECT name, description, xsd_file FROM qmv_data_templates ORDER BY name'),
    [['Facturas', 'kept <text>', 'a_invoice.xsd'], ['Facturas xsd:', '', 'b_invoice_xsd.xsd']]);
  assert.equal(await node(page, 'data_templates_list', 'Facturas').locator('[data-c="0"]').getAttribute('title'),
    `Facturas\n${templateId('Facturas')}`);
  await page.context().close();
});

test('a schema and its "xsd:"-prefixed copy give the same tree, with multiplicities and paths', async () => {
  const page = await openTemplatesOf(run);
  for (const name of ['Facturas', 'Facturas xsd:']) {
    await openTemplate(page, name);
    await expand(page, 'Line');
    await expand(page, 'XSD tipos simples');
    assert.deepEqual(await treeLines(page), [...TREE, '1 CurrencyCode'], name);
    const title = (text) => node(page, 'data_template_tree', text).locator('[data-c="0"]').getAttribute('title');
    assert.equal(await title('Amount'), "//xs:element[@name='Invoice']/xs:complexType/xs:sequence/xs:element" +
      "[@name='Line']/xs:complexType/xs:sequence/xs:element[@name='Amount']");
    assert.equal(await title('(error) Tax'), 'Por favor, añada una instancia a este elemento');
    const icon = (text) => node(page, 'data_template_tree', text).locator('img').getAttribute('src');
    assert.match(await icon('Currency'), /number_zero_or_more_simple\.png$/);
    assert.match(await icon('(error) Number'), /number_one_or_more_tree\.png$/);
    assert.match(await icon('(error) Customer'), /number_one_tree\.png$/);
    assert.match(await icon('Cash'), /radio_button_group\.png$/);
  }
  for (const size of WINDOW_SIZES.filter((s) => s.width !== 1400)) {
    await page.setViewportSize(size);
    await saveScreenshot(page, 'datatemplates');
    await assertScreen(page, {
      toolbar: widget(page, 'data_templates_toolbar'),
      list: widget(page, 'data_templates_list'),
      instances: widget(page, 'data_template_instances_toolbar'),
      tree: widget(page, 'data_template_tree'),
      form: widget(page, 'data_template_form'),
    }, { minCoverage: 0.8 });
  }
  await page.context().close();
});

test('instances come and go: the single node refuses a second, a deleted one takes its children', async () => {
  const page = await openTemplatesOf(run);
  await openTemplate(page, 'Facturas');
  await addInstance(page, '(error) Customer');
  await node(page, 'data_template_tree', 'Customer[@1]').waitFor();
  assert.equal(await node(page, 'data_template_tree', 'Customer').isVisible(), true, 'no longer marked');
  await addInstance(page, 'Customer');
  await answer(page, 'Elemento de instancia única');
  await addInstance(page, 'Line');
  await answer(page, 'Elemento no tiene tipo, añada instancias a los hijos');
  await addInstance(page, 'Invoice');
  await answer(page, 'Elemento no tiene tipo, añada instancias a los hijos');
  await addInstance(page, 'Note');
  await addInstance(page, 'Note');
  await node(page, 'data_template_tree', 'Note[@2]').waitFor();

  // The named type's elements under its instance; their instances have it as parent.
  await expand(page, 'Customer[@1]');
  await addInstance(page, '(error) PartyName');
  await node(page, 'data_template_tree', 'PartyName[@1]').waitFor();
  const customer = query("SELECT DISTINCT instance, order_instance, basetype, parent_instance FROM " +
    "qmv_data_templates_props WHERE nodebase = 'Customer'");
  assert.deepEqual(customer.map((row) => row.slice(1)), [['1', 'PartyType', '']]);
  assert.deepEqual(query("SELECT DISTINCT parent_instance FROM qmv_data_templates_props WHERE nodebase = 'PartyName'"),
    [[customer[0][0]]]);
  assert.deepEqual(query("SELECT DISTINCT order_instance FROM qmv_data_templates_props WHERE nodebase = 'Note' " +
    'ORDER BY 1'), [['1'], ['2']]);
  assert.deepEqual(query("SELECT property, value FROM qmv_data_templates_props WHERE nodebase = 'PartyName' " +
    'ORDER BY property'), [['calcvalue', ''], ['displayName', 'PartyName'], ['itemlevel', 'parent'],
    ['itemoverride', 'operators'], ['mandatory', 'true'], ['summatoryvalue', ''], ['userinput', 'parent'],
    ['value', ''], ['visibility', 'parent'], ['visible_when', '']]);

  await select(page, 'data_template_tree', 'Customer[@1]');
  await widget(page, 'delete_instance').click();
  await answer(page, '¿Está seguro?', 'Cancelar');
  assert.equal(query("SELECT COUNT(*) FROM qmv_data_templates_props WHERE nodebase = 'PartyName'")[0][0], '10');
  await widget(page, 'delete_instance').click();
  await answer(page, '¿Está seguro?', 'Sí');
  await node(page, 'data_template_tree', '(error) Customer').waitFor();
  assert.equal(query("SELECT COUNT(*) FROM qmv_data_templates_props WHERE nodebase IN ('Customer', 'PartyName')")[0][0],
    '0');
  await select(page, 'data_template_tree', 'Note[@1]');
  await widget(page, 'delete_instance').click();
  await answer(page, '¿Está seguro?', 'Sí');
  await node(page, 'data_template_tree', 'Note[@1]').waitFor();
  assert.equal(await node(page, 'data_template_tree', 'Note[@2]').count(), 0, 'numbered again from 1');
  await page.context().close();
});

test('the form shows and stores an instance\'s properties, keeping codes it does not know', async () => {
  const page = await openTemplatesOf(run);
  await openTemplate(page, 'Facturas');
  const field = (name) => widget(page, `dt_${name}`);
  await expand(page, 'Note');
  await select(page, 'data_template_tree', 'Note[@1]');
  await field('instance').and(page.locator(':not([value=""])')).waitFor();
  assert.equal(await field('name').inputValue(), 'Note');
  const instance = await field('instance').inputValue();
  assert.equal(await field('itemlevel').locator('option:checked').textContent(), 'Documento');
  assert.equal(await field('visibility').locator('option:checked').textContent(), 'Oculto');
  await field('itemlevel').selectOption('Página');
  await query(`UPDATE qmv_data_templates_props SET value = 'enabled' WHERE instance = '${instance}' AND ` +
    "property = 'userinput'");
  await select(page, 'data_template_tree', 'Note');
  assert.equal(await field('applychanges').isDisabled(), true, 'a type node locks the form');
  assert.equal(await field('itemlevel').isDisabled(), true);
  assert.equal(await field('instance').inputValue(), '');
  await select(page, 'data_template_tree', 'Note[@1]');
  await field('userinput').locator('option:checked', { hasText: 'Activado' }).waitFor({ state: 'attached' });
  await field('itemlevel').selectOption('Página');
  await field('defaultvalue').fill('42 <b>');
  await saveScreenshot(page, 'datatemplates-form');
  await field('applychanges').click();
  const stored = (property) => query(`SELECT value FROM qmv_data_templates_props WHERE instance = '${instance}' AND ` +
    `property = '${property}'`)[0]?.[0];
  // The apply has been handled once the activity record is there.
  await until(() => query("SELECT COUNT(*) FROM qmv_user_activity WHERE activity = 'xsd_template_changed'")[0][0] === '1');
  assert.equal(stored('itemlevel'), 'page');
  assert.equal(stored('userinput'), 'enabled');
  assert.equal(stored('value'), '42 <b>');
  assert.deepEqual(query("SELECT Description, to_obj_type FROM qmv_user_activity WHERE activity = 'xsd_template_changed'"),
    [['value set to 42 <b>', 'xsd_template']]);
  await select(page, 'data_template_tree', 'Note');
  await select(page, 'data_template_tree', 'Note[@1]');
  await field('itemlevel').locator('option:checked', { hasText: 'Página' }).waitFor({ state: 'attached' });

  // An enumerated simple type: the first value by default, labels in the session's language.
  await addInstance(page, 'Currency');
  await select(page, 'data_template_tree', 'Currency[@1]');
  await field('defaultvalue').and(page.locator('[value="EUR"]')).waitFor();
  assert.deepEqual(await field('enumeration').locator('option').allTextContents(),
    ['EUR [Euro europeo]', 'USD [Dólar <b>]']);
  await field('enumeration').selectOption('USD [Dólar <b>]');
  await page.waitForFunction(() => document.querySelector('[data-name="dt_defaultvalue"]').value === 'USD');
  assert.equal(await field('documentation').inputValue(), '');
  await select(page, 'data_template_tree', '(error) Number');
  assert.equal(await field('documentation').inputValue(), 'The invoice <number>');

  await select(page, 'data_template_tree', 'Currency[@1]');
  await field('calcvalue_bt').click();
  const wizard = widget(page, 'var_wiz');
  await wizard.locator('.modal-content', { hasText: 'calcvalue' }).waitFor();
  await widget(page, 'var_wiz_close').click();
  await wizard.waitFor({ state: 'detached' });
  await page.context().close();
});

test('a template whose schema went away says so; deleting a template empties the tree', async () => {
  const page = await openTemplatesOf(run);
  const form = await createTemplate(page, 'Perdida', 'c_gone.xsd');
  await form.locator('[data-name="template_create"]').click();
  await node(page, 'data_templates_list', 'Perdida').waitFor();
  rmSync(path.join(schemaFolder(run), 'c_gone.xsd'));
  await select(page, 'data_templates_list', 'Perdida');
  await answer(page, 'Error loading template');
  assert.equal(await widget(page, 'data_template_tree').locator('.webui-tree-node').count(), 0);
  await widget(page, 'delete_template').click();
  assert.equal(await messageBox(page, '¿Está seguro?').count(), 0, 'nothing current: nothing to delete');

  await openTemplate(page, 'Facturas');
  const id = templateId('Facturas');
  await widget(page, 'delete_template').click();
  await answer(page, '¿Está seguro?', 'Cancelar');
  assert.equal(query('SELECT COUNT(*) FROM qmv_data_templates').length, 1);
  await widget(page, 'delete_template').click();
  await answer(page, '¿Está seguro?', 'Sí');
  await node(page, 'data_templates_list', 'Facturas').waitFor({ state: 'detached' });
  assert.equal(await widget(page, 'data_template_tree').locator('.webui-tree-node').count(), 0);
  assert.equal(query(`SELECT COUNT(*) FROM qmv_data_templates_props WHERE id_template = '${id}'`)[0][0], '0');
  assert.deepEqual(query('SELECT name FROM qmv_data_templates ORDER BY name'), [['Facturas xsd:'], ['Perdida']]);
  await page.context().close();
});

test('the icon picker returns the clicked icon, and the given value on Escape or "Cerrar"', async () => {
  const page = await signedIn(run, '', 'pick_icon');
  await widget(page, 'icon_current').fill('keep.png');
  const picker = widget(page, 'select_icon_dialog');
  await widget(page, 'pick_icon').click();
  await picker.locator('.modal-content', { hasText: 'Iconos' }).waitFor();
  const icons = picker.locator('[data-name="icon_table"] img');
  assert.ok(await icons.count() > 9);
  const rows = await picker.locator('[data-name="icon_table"] tr').count();
  assert.equal(rows, Math.ceil(await icons.count() / 9));
  await saveScreenshot(page, 'datatemplates-icons');
  const title = await picker.locator('[data-name="icon_10"]').getAttribute('title');
  await picker.locator('[data-name="icon_10"]').click();
  await picker.waitFor({ state: 'detached' });
  await widget(page, 'icon_result').filter({ hasText: `[${title}.png]` }).waitFor();

  await widget(page, 'pick_icon').click();
  await picker.locator('[data-name="icon_0"]').focus();
  await page.keyboard.press('Escape');
  await picker.waitFor({ state: 'detached' });
  await widget(page, 'icon_result').filter({ hasText: '[keep.png]' }).waitFor();
  await widget(page, 'pick_icon').click();
  await picker.locator('[data-name="icon_close"]').click();
  await picker.waitFor({ state: 'detached' });
  await widget(page, 'icon_result').filter({ hasText: '[keep.png]' }).waitFor();
  await page.context().close();
});

// A schema that declares its named types first: the tree starts at its root element (the
// global one nobody refers to), not at the first element of the first type, and a root of a
// named type shows that type's elements.
const NAMED_FIRST = `<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:complexType name="ConceptoType">
    <xs:sequence><xs:element name="Concepto" type="xs:string"/></xs:sequence>
  </xs:complexType>
  <xs:complexType name="FacturaType">
    <xs:sequence>
      <xs:element name="Emisor" type="xs:string"/>
      <xs:element ref="Linea" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
  </xs:complexType>
  <xs:element name="Linea" type="ConceptoType"/>
  <xs:element name="Factura" type="FacturaType"/>
</xs:schema>`;

test('the tree starts at the schema\'s root element; a node deep down is selected without the pane scrolling', async () => {
  writeFileSync(path.join(schemaFolder(run), 'd_named_first.xsd'), NAMED_FIRST);
  const page = await openTemplatesOf(run);
  const form = await createTemplate(page, 'Tipos primero', 'd_named_first.xsd');
  await form.locator('[data-name="template_create"]').click();
  await form.waitFor({ state: 'detached' });
  await select(page, 'data_templates_list', 'Tipos primero');
  await node(page, 'data_template_tree', 'XSD tipo complejo').waitFor();
  await expand(page, 'XSD tipo complejo');
  await expand(page, 'Factura');
  const lines = await treeLines(page);
  assert.deepEqual(lines.slice(0, 2), ['0 XSD tipo complejo', '1 Factura'], JSON.stringify(lines));
  assert.ok(lines.some((line) => /^2 .*Emisor$/.test(line)), JSON.stringify(lines));
  assert.ok(!lines.some((line) => /^1 .*Concepto$/.test(line)), JSON.stringify(lines));

  // "Amount" of the invoice schema is three levels down: choosing it leaves the pane where it is
  // and every label whole.
  const invoice = await createTemplate(page, 'Factura honda', 'a_invoice.xsd');
  await invoice.locator('[data-name="template_create"]').click();
  await invoice.waitFor({ state: 'detached' });
  await openTemplate(page, 'Factura honda');
  await expand(page, 'Line');
  const tree = widget(page, 'data_template_tree');
  await select(page, 'data_template_tree', 'Amount');
  const state = await tree.evaluate((element) => {
    const box = element.getBoundingClientRect();
    const cut = [...element.querySelectorAll('.webui-tree-node [data-c="0"]')].filter((cell) => {
      const text = cell.getBoundingClientRect();
      return text.left < box.left - 1 || cell.scrollWidth > cell.clientWidth + 1;
    }).map((cell) => cell.textContent.trim());
    // The view and the pane that holds it: neither wider than it shows, neither scrolled.
    const pane = element.parentElement;
    return { scrollLeft: element.scrollLeft + pane.scrollLeft, cut,
      wider: element.scrollWidth > element.clientWidth + 1 || pane.scrollWidth > pane.clientWidth + 1 };
  });
  assert.deepEqual(state, { scrollLeft: 0, cut: [], wider: false });
  await page.context().close();
});
