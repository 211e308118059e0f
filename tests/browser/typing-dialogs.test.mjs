// The one-line text dialogs as a person types into them, against a server that answers every
// event 300 ms late and checks the entry on each key release: the batch-name dialog of the
// dashboard and the message dialog of the users screen keep every key, in order, edits and
// select-all included.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { assertVisible, saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, testData, useProgram } from './qmv-helpers.mjs';
import { PASSWORD, dashboardData, openDashboard } from './dashboard-helpers.mjs';
import { answer, dialog, messageBox, openScreen, rowOf, selectRow } from './users-admin-helpers.mjs';
import { slowServerArgs, typeLikePerson, waitForQuiet } from './typing-helpers.mjs';

const data = makeDataFolder();
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD, VARN_SESSION_TIMER_MS: '1000' },
  args: slowServerArgs(300),
  setUp: () => {
    dashboardData(data, 'users', PASSWORD);
    dashboardData(data, 'nameable');
    testData(data, 'user', 'eva', 'eva-pass-1', 'operator');
  },
});

test('the batch-name dialog keeps every key typed while its pattern is checked', async () => {
  const page = await openDashboard(run, 'operador');
  await named(page, 'dashboard_option_create_batches').click();
  await named(page, 'dashboard_create_job').filter({ hasText: '"Facturas"' }).click();
  const edit = named(page, 'batchname_edit');
  await edit.waitFor();
  await edit.click();
  await typeLikePerson(page, 'XYZ 9', { delay: 30 });
  await waitForQuiet(page);
  assert.equal(await edit.inputValue(), 'XYZ 9');
  assert.ok(await named(page, 'batchname_edit').evaluate((field) => field.classList.contains('has-success')));
  assert.equal(await named(page, 'batchname_ok').isDisabled(), false);
  await named(page, 'batchname_cancel').click();
  await edit.waitFor({ state: 'detached' });
  await page.context().close();
});

test('the message dialog keeps every key: a select-all and a deletion between them included', async () => {
  const eva = await openScreen(run, 'eva', 'eva-pass-1', { path: '/Dashboard', ready: 'qmk_header' });
  const page = await openScreen(run, 'admin', ADMIN_PASSWORD);
  await rowOf(page, 'sessions_table', 'eva').waitFor({ timeout: 20000 });
  await selectRow(page, 'sessions_table', 'eva');
  await named(page, 'message_sessions').click();
  const input = dialog(page, 'input_text_dialog');
  const field = input.locator('[data-name="input_text"]');
  await field.waitFor();
  await field.click();
  await typeLikePerson(page, 'x{Control+a}{Backspace}v1 tere', { delay: 80 });
  await waitForQuiet(page);
  assert.equal(await field.inputValue(), 'v1 tere');
  await input.locator('[data-name="accept"]').click();
  const box = messageBox(eva, 'Mensaje de admin');
  await box.waitFor({ timeout: 20000 });
  assert.match(await box.textContent(), /v1 tere/);
  await answer(eva, 'Mensaje de admin');
  await eva.context().close();
  await page.context().close();
});

test('an unreachable server is told in the session\'s language, above the screen, and the page goes on after', async () => {
  const page = await openDashboard(run, 'operador');
  let refusing = true;
  await page.route('**/_ev', (route) => (refusing ? route.abort('connectionrefused') : route.continue()));
  await named(page, 'dashboard_option_create_batches').click();
  const notice = page.locator('#webui-offline');
  await notice.waitFor({ state: 'visible' });
  assert.match(await notice.textContent(), /No se puede conectar con el servidor/);
  await assertVisible(notice, 'the notice');
  await saveScreenshot(page, 'typing-offline-notice');
  refusing = false;
  await notice.waitFor({ state: 'hidden', timeout: 20000 });
  await named(page, 'dashboard_create_job').first().waitFor();
  await page.context().close();
});
