// The dispatcher of varn_qmv: one-time action links open their one screen and end the
// session on any other path, "/bye" ends the session, and administrator screens stay shut
// to other users who type their path.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, signIn, testData, useProgram } from './qmv-helpers.mjs';

const data = makeDataFolder();
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    testData(data, 'user', 'ana', 'Ana-pass-1', 'operator');
  },
});

async function newPage(url) {
  const context = await run.browser.newContext({ locale: 'es-ES' });
  const page = await context.newPage();
  await page.goto(url);
  return page;
}

// The browser moves to another internal path of the same page, as its back button does.
async function moveTo(page, internalPath) {
  await page.evaluate((target) => {
    history.pushState({}, '', '/?_=' + target);
    window.dispatchEvent(new PopStateEvent('popstate'));
  }, internalPath);
}

test('an action link opens its screen confined to it; another path ends the session', async () => {
  const refused = await newPage(run.server.url + '?acc=0123456789abcdef');
  assert.match(await named(refused, 'qmk_error_message').textContent(), /Invalid action code/);
  await refused.context().close();

  const code = testData(data, 'acc', 'batch_index', 'ana', 'JOB1\\B1');
  const page = await newPage(run.server.url + '?acc=' + code);
  // The action user has no language of its own, so the session keeps the Spanish browser's.
  assert.equal((await named(page, 'qmk_loading').textContent()).trim(), 'Cargado....');
  const language = (await page.context().cookies()).find((cookie) => cookie.name === 'qmk_lang');
  assert.equal(language, undefined);
  // The workspace then replaces the loading text; the link names no stored batch, so its outcome
  // is the load error, shown by posted work. Waiting for it keeps the order of the screens fixed.
  await named(page, 'qmk_loading').waitFor({ state: 'detached', timeout: 20000 });
  await page.getByText('Error cargando el lote (err:').waitFor({ timeout: 20000 });
  const opened = query(data, "SELECT openings FROM qmv_acc_actions WHERE action = 'batch_index'");
  assert.match(opened[0][0], /^OPEN:IP\[127\.0\.0\.1\]:DATE\[\d{14}\]/);

  await moveTo(page, '/Dashboard');
  // The load error is an error screen too: wait for the one that replaces it.
  await named(page, 'qmk_error_screen').filter({ hasText: 'Fin de la sesión' }).waitFor();
  assert.match(await named(page, 'qmk_error_screen').textContent(), /Fin de la sesión/);
  const logouts = query(data, "SELECT a.Description FROM qmv_user_activity a JOIN qmv_users u ON u.id = a.id_usr " +
    "WHERE a.activity = 'UserLogout' AND u.name = 'ana'");
  assert.deepEqual(logouts, [['Varnox Qmv']]);
  // The ended session stays confined: a later path ends it again and opens nothing.
  const answered = page.waitForResponse((response) => response.url().includes('/_ev'));
  await moveTo(page, '/Batches');
  await answered;
  await named(page, 'qmk_error_screen').waitFor();
  assert.match(await named(page, 'qmk_error_screen').textContent(), /Fin de la sesión/);
  assert.equal(await named(page, 'qmk_screen_in_preparation').count(), 0);
  await page.context().close();

  const again = await newPage(run.server.url + '?acc=' + code);
  assert.match(await named(again, 'qmk_error_message').textContent(), /Invalid action code/);
  await again.context().close();
});

test('"/bye" ends the signed-in session with its end screen', async () => {
  const page = await newPage(run.server.url + '?_=/bye');
  await signIn(page, 'admin', ADMIN_PASSWORD);
  await named(page, 'qmk_error_screen').waitFor();
  assert.match(await named(page, 'qmk_error_screen').textContent(), /Fin de la sesión/);
  assert.equal((await named(page, 'qmk_error_button').textContent()).trim(), 'Entrar en el sistema');
  const logouts = query(data, "SELECT count(*) FROM qmv_user_activity a JOIN qmv_users u ON u.id = a.id_usr " +
    "WHERE a.activity = 'UserLogout' AND u.name = 'admin'");
  assert.equal(logouts[0][0], '1');

  await named(page, 'qmk_error_button').click();
  await named(page, 'qmk_login').waitFor();
  await page.context().close();
});

test('administrator screens open only for administrators, also when their path is typed', async () => {
  const cases = [
    { user: 'ana', password: 'Ana-pass-1', path: '/WorkGroups', screen: false, text: '', marker: 'users_table' },
    { user: 'ana', password: 'Ana-pass-1', path: '/administration', screen: false, text: '' },
    { user: 'ana', password: 'Ana-pass-1', path: '/Jobs', screen: false,
      text: 'Permisos de usuario no válidos, consultar con administrador de sistema.' },
    { user: 'ana', password: 'Ana-pass-1', path: '/Batches', screen: true, text: '', marker: 'batches_toolbar' },
    { user: 'admin', password: ADMIN_PASSWORD, path: '/WorkGroups', screen: true, text: '', marker: 'users_table' },
  ];
  for (const c of cases) {
    const page = await newPage(run.server.url + '?_=' + c.path);
    await signIn(page, c.user, c.password);
    await named(page, 'qmk_header').waitFor();
    const marker = named(page, c.marker || 'qmk_screen_in_preparation');
    if (c.screen) await marker.waitFor();
    assert.equal(await marker.count(), c.screen ? 1 : 0, `${c.user} on ${c.path}`);
    if (c.text) assert.match(await page.locator('#webui-root').textContent(), new RegExp(c.text.replace('.', '\\.')));
    await page.context().close();
  }
});
