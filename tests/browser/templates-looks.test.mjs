// The data templates screen as it reads at 1280×720 and 1920×1080: the template list, a
// template's schema tree opened several levels deep with instances, the item form and the
// create-template dialog; no text cut (a label too long for its narrow pane elides with its
// whole text as tool tip), every column header and button in reach inside its own pane.
import { test } from 'node:test';
import { copyFileSync } from 'node:fs';
import path from 'node:path';
import { widget } from './helpers.mjs';
import { dialog } from './users-admin-helpers.mjs';
import { expand, node, openTemplates, schemaFolder, select, useTemplatesServer } from './templates-helpers.mjs';
import { checkLooks } from './screen-looks.mjs';

const FIXTURE = path.join(import.meta.dirname, '..', 'fixtures', 'datatemplates', 'invoice.xsd');

const run = useTemplatesServer(test);

test('the data templates screen with a template opened deep, and its create dialog, read whole', async () => {
  copyFileSync(FIXTURE, path.join(schemaFolder(run), 'a_invoice.xsd'));
  const page = await openTemplates(run);
  await widget(page, 'create_template').click();
  const create = dialog(page, 'qmk_dlg_create_template');
  await create.waitFor();
  await checkLooks(page, 'templates-looks-create', { root: create, dialogs: [create] });
  await create.locator('[data-name="template_name"]').fill('Facturas de proveedores nacionales y extranjeros');
  await create.locator('[data-name="template_xsd"]').selectOption('a_invoice.xsd');
  await create.locator('[data-name="template_create"]').click();
  await create.waitFor({ state: 'detached' });

  await select(page, 'data_templates_list', 'Facturas de proveedores nacionales y extranjeros');
  await node(page, 'data_template_tree', 'XSD tipo complejo').waitFor();
  for (const text of ['XSD tipo complejo', 'Invoice', 'Line', 'XSD tipos simples']) await expand(page, text);
  await select(page, 'data_template_tree', '(error) Customer');
  await widget(page, 'add_instance').click();
  await node(page, 'data_template_tree', 'Customer[@1]').waitFor();
  await expand(page, 'Customer[@1]');
  await select(page, 'data_template_tree', 'Customer[@1]');
  await checkLooks(page, 'templates-looks-screen');
  await page.context().close();
});
