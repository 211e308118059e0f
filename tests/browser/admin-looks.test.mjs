// The users and entities screens and the create-user dialog as they read at 1280×720 and
// 1920×1080: no text cut, every column header and button in reach inside its own pane, every
// button of the dialog in sight.
import { test } from 'node:test';
import { ADMIN_PASSWORD, makeDataFolder, testData, useProgram } from './qmv-helpers.mjs';
import { dialog, named, openScreen, rowOf, selectRow } from './users-admin-helpers.mjs';
import { doctypesData } from './doctypes-helpers.mjs';
import { checkLooks } from './screen-looks.mjs';

const data = makeDataFolder();
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    for (const name of ['eva', 'luis']) testData(data, 'user', name, `${name}-pass-1`, 'operator');
    doctypesData(data, 'entity', 'ENT1', 'Norte');
  },
});

test('the users screen and its create-user dialog read whole', async () => {
  const page = await openScreen(run, 'admin', ADMIN_PASSWORD);
  await checkLooks(page, 'admin-looks-users');
  await named(page, 'new_user').click();
  const create = dialog(page, 'wdlg_createuser');
  await create.waitFor();
  await checkLooks(page, 'admin-looks-create-user', { root: create, dialogs: [create] });
  await page.context().close();
});

test('the entities screen reads whole, with the users of a chosen entity on its right', async () => {
  const page = await openScreen(run, 'admin', ADMIN_PASSWORD, { path: '/Entities', ready: 'entities_table' });
  await rowOf(page, 'entities_table', 'ENT1').waitFor();
  await selectRow(page, 'entities_table', 'ENT1');
  await named(page, 'users_table').locator('.webui-tv-hcell').first().waitFor();
  await checkLooks(page, 'admin-looks-entities');
  await page.context().close();
});

test('the entity dialogs read whole, and the entity\'s users fill the right pane', async () => {
  const page = await openScreen(run, 'admin', ADMIN_PASSWORD, { path: '/Entities', ready: 'entities_table' });
  await rowOf(page, 'entities_table', 'ENT1').waitFor();
  await named(page, 'new_entity').click();
  const form = dialog(page, 'wdlg_create_edit_entity');
  await form.waitFor();
  await checkLooks(page, 'admin-looks-entity-form', { root: form, dialogs: [form] });
  await form.getByRole('button', { name: 'Cancelar', exact: true }).click();
  await form.waitFor({ state: 'detached' });

  await selectRow(page, 'entities_table', 'ENT1');
  await named(page, 'entity_users').click();
  const picker = dialog(page, 'qmk_dlg_entity_users');
  await picker.getByText('Usuarios disponibles').waitFor();
  await checkLooks(page, 'admin-looks-entity-users', { root: picker, dialogs: [picker] });
  await named(page, 'move_all_right').click();
  await picker.locator('[data-name="assigned_list"] .webui-tree-node').nth(1).waitFor();
  await picker.locator('[data-name="accept"]').click();
  await picker.waitFor({ state: 'detached' });
  await rowOf(page, 'users_table', 'luis').waitFor();
  await checkLooks(page, 'admin-looks-entity-with-users');
  await page.context().close();
});
