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
