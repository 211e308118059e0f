// The login form of varn_qmv: its texts, the refusals, a sign-in that opens the dashboard
// path with its activity and live-session row, the language list and "Recordarme".
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { WINDOW_SIZES, assertScreen, assertVisible, saveScreenshot, widget as text } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, signIn, useProgram } from './qmv-helpers.mjs';

const data = makeDataFolder();
const run = useProgram(test, data, { env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD } });

async function spanishPage(context = null) {
  const owner = context || (await run.browser.newContext({ locale: 'es-ES' }));
  const page = await owner.newPage();
  await page.goto(run.server.url);
  await text(page, 'qmk_login').waitFor();
  return page;
}

test('the login panel shows its texts and refuses an empty name and a wrong password', async () => {
  const page = await spanishPage();
  const form = text(page, 'qmk_login');
  for (const label of ['Usuario:', 'Clave:', 'Recordarme', 'Nuevo usuario: Crea tu cuenta aquí', 'Restablecer contraseña'])
    assert.match(await form.textContent(), new RegExp(label));
  assert.equal((await text(page, 'submit-button').textContent()).trim(), 'Entrar');
  assert.equal((await text(page, 'info').textContent()).trim(), 'Introduzca su usuario y contraseña');
  assert.equal(await text(page, 'password').getAttribute('placeholder'), 'Escriba clave');
  const languages = await text(page, 'language').locator('option').allTextContents();
  assert.deepEqual(languages, [
    'Chinese-Hans', 'Chinese-Hant', 'Croatian', 'Dutch', 'English', 'French', 'German', 'Lithuanian',
    'Portuguese', 'Portuguese-br', 'Spanish', 'Bulgarian',
  ]);
  assert.equal(await text(page, 'language').inputValue(), String(languages.indexOf('Spanish')));

  await signIn(page, '', 'whatever');
  await page.waitForFunction(() => document.querySelector('[data-name="info"]').textContent.includes('Insertar'));
  assert.equal((await text(page, 'info').textContent()).trim(), 'Insertar nombre usuario');

  await signIn(page, 'admin', 'not-the-password');
  await page.waitForFunction(() => document.querySelector('[data-name="info"]').textContent.startsWith('Error'));
  assert.equal((await text(page, 'info').textContent()).trim(), 'Error: Credenciales no válidas');
  assert.equal(query(data, "SELECT count(*) FROM qmv_user_activity WHERE activity = 'UserLogon'")[0][0], '0');
  await page.context().close();
});

test('the login panel is a card in the middle of the window at each size, titled with the instance', async () => {
  const page = await spanishPage();
  const title = (await text(page, 'qmk_login').locator('.card-header').textContent()).trim();
  // A fresh install names the instance after the product.
  assert.match(title, /^Bienvenido a Varnex Enterprise( v\S+)?$/);
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    await assertScreen(page, { page: page.locator('#webui-root > *') }, { minCoverage: 0.99 });
    await assertScreen(page, { card: text(page, 'qmk_login') }, { fill: false });
    for (const name of ['user', 'password', 'submit-button', 'new_user', 'forgot_password', 'language'])
      await assertVisible(text(page, name), name);
    const card = await text(page, 'qmk_login').boundingBox();
    const middle = { x: card.x + card.width / 2, y: card.y + card.height / 2 };
    assert.ok(Math.abs(middle.x - size.width / 2) <= 2, `card centred across at ${size.width}: ${JSON.stringify(card)}`);
    assert.ok(Math.abs(middle.y - size.height / 2) <= 2, `card centred down at ${size.height}: ${JSON.stringify(card)}`);
    assert.ok(card.width < size.width / 2, 'a card, not the whole width');
    await saveScreenshot(page, 'login');
  }
  await page.context().close();
});

test('the right pair opens the dashboard path and records the logon and the live session', async () => {
  const page = await spanishPage();
  // Enter in the password field signs in once.
  await text(page, 'user').fill('admin');
  await text(page, 'password').fill(ADMIN_PASSWORD);
  await text(page, 'password').press('Enter');
  await text(page, 'qmk_header').waitFor();
  // The dashboard's option list opens with its welcome row.
  assert.equal((await text(page, 'dashboard_option_helpview').textContent()).trim(), 'Bienvenido a Varnex');
  assert.equal(await text(page, 'qmk_login').count(), 0);

  const logons = query(data, "SELECT Description, code FROM qmv_user_activity WHERE activity = 'UserLogon'");
  assert.equal(logons.length, 1);
  assert.match(logons[0][0], /^User \[admin\] has login on server .+ \(client ip: 127\.0\.0\.1\)$/);
  assert.equal(logons[0][1], '5');
  const sessions = query(data, 'SELECT s.admstat1, u.name, s.ip FROM qmv_session_man s JOIN qmv_users u ON u.id = s.userid');
  assert.deepEqual(sessions, [['/Dashboard', 'admin', '127.0.0.1']]);

  // Leaving the page ends the session: its row goes and the logout is recorded.
  await page.goto('about:blank');
  const deadline = Date.now() + 10000;
  while (query(data, 'SELECT count(*) FROM qmv_session_man')[0][0] !== '0' && Date.now() < deadline)
    await new Promise((resolve) => setTimeout(resolve, 100));
  assert.equal(query(data, 'SELECT count(*) FROM qmv_session_man')[0][0], '0');
  const logouts = query(data, "SELECT Description, code FROM qmv_user_activity WHERE activity = 'Logout'");
  assert.deepEqual(logouts, [['Varnox Qmv', '1']]);
  await page.context().close();
});

test('a language chosen in the list reloads the page in that language with its cookie', async () => {
  const page = await spanishPage();
  await text(page, 'language').selectOption({ label: 'English' });
  await page.waitForFunction(() => document.querySelector('[data-name="info"]')?.textContent.includes('Enter your'));
  assert.equal((await text(page, 'info').textContent()).trim(), 'Enter your user name and password');
  assert.equal((await text(page, 'submit-button').textContent()).trim(), 'Sign in');
  const cookies = await page.context().cookies();
  assert.equal(cookies.find((cookie) => cookie.name === 'qmk_lang').value, 'english');
  await page.context().close();
});

test('"Recordarme" signs a second browser with the same cookies in; a browser without them is not', async () => {
  const first = await spanishPage();
  const planted = (await first.context().cookies()).find((cookie) => cookie.name === 'qmk_machineid');
  assert.match(planted.value, /^[0-9a-f]{32}$/);
  assert.ok(planted.httpOnly);
  await signIn(first, 'admin', ADMIN_PASSWORD, { remember: true });
  await text(first, 'qmk_header').waitFor();
  const cookies = await first.context().cookies();
  const machine = cookies.find((cookie) => cookie.name === 'qmk_machineid');
  // The identity that signs in again is minted at sign-in, not the one the browser had.
  assert.notEqual(machine.value, planted.value);
  assert.ok(machine.httpOnly);
  assert.equal(cookies.find((cookie) => cookie.name === 'qmk_repw').value, '1');
  // Only a digest of it is stored.
  const stored = query(data, 'SELECT machine_hash, channel FROM qmv_machine_sessions');
  assert.equal(stored.length, 1);
  assert.equal(stored[0][0], createHash('sha256').update(machine.value).digest('hex'));
  assert.equal(stored[0][1], 'WEB');

  const second = await run.browser.newContext({ locale: 'es-ES' });
  await second.addCookies(cookies.filter((cookie) => cookie.name.startsWith('qmk_')));
  const page = await second.newPage();
  await page.goto(run.server.url);
  await text(page, 'qmk_header').waitFor();
  assert.equal(await text(page, 'qmk_login').count(), 0);
  // The live-session rows of both browsers show a short fingerprint of the identity, which
  // a reader of the table cannot sign in with.
  const fingerprint = createHash('sha256').update(machine.value).digest('hex').slice(0, 12);
  const rows = query(data, 'SELECT machineid FROM qmv_session_man').map((row) => row[0]);
  assert.deepEqual(rows, [fingerprint, fingerprint]);
  for (const row of rows) assert.ok(!machine.value.includes(row) && !planted.value.includes(row), row);

  const fresh = await spanishPage();
  assert.equal(await text(fresh, 'qmk_header').count(), 0);
  await Promise.all([first.context().close(), second.close(), fresh.context().close()]);
});

test('"Restablecer contraseña" asks for a name, refuses an unknown one and records the reset for a known one', async () => {
  const page = await spanishPage();
  const dialog = page.locator('#webui-dialogs .modal');
  const answer = async (expected) => {
    await dialog.waitFor();
    assert.match(await dialog.textContent(), expected);
    await dialog.locator('button').last().click();
    await dialog.waitFor({ state: 'detached' });
  };
  await text(page, 'forgot_password').click();
  await answer(/Escriba su nombre usuario o correo electrónico/);
  await text(page, 'user').fill('nobody');
  await text(page, 'forgot_password').click();
  await answer(/Nombre de usuario o correo electrónico no registrados/);
  await text(page, 'user').fill('admin');
  await text(page, 'forgot_password').click();
  await answer(/Se ha enviado un correo de reactivación de contraseña/);
  assert.deepEqual(query(data, "SELECT action, mode FROM qmv_acc_actions WHERE action = 'user_passwordreset'"),
    [['user_passwordreset', 'single']]);
  assert.equal(query(data, "SELECT count(*) FROM qmv_user_activity WHERE activity = 'CloudUserPasswordResetSend'")[0][0], '1');
  await page.context().close();
});

// One sign-in on a fresh login page; tells whether the form's button went off while the
// answer was awaited (the attempt was slowed), and the answer.
async function attemptSignIn(user, password) {
  const page = await spanishPage();
  await page.evaluate(() => {
    window.buttonWentOff = false;
    const note = () => {
      if (document.querySelector('[data-name="submit-button"]')?.disabled) window.buttonWentOff = true;
    };
    new MutationObserver(note).observe(document.body, { attributes: true, childList: true, subtree: true });
  });
  await signIn(page, user, password);
  await page.waitForFunction(() => document.querySelector('[data-name="qmk_header"]') ||
    document.querySelector('[data-name="info"]')?.textContent.startsWith('Error'));
  const signedIn = (await text(page, 'qmk_header').count()) === 1;
  const answer = signedIn ? 'signed in' : (await text(page, 'info').textContent()).trim();
  const slowed = await page.evaluate(() => window.buttonWentOff);
  await page.context().close();
  return { answer, slowed };
}

test('failed sign-ins are slowed after the first few, answered alike, until a good sign-in', async () => {
  const refused = 'Error: Credenciales no válidas';
  const steps = [
    ['admin', ADMIN_PASSWORD, 'signed in', false],
    ['admin', 'wrong-1', refused, false],
    ['Admin', 'wrong-2', refused, false],
    ['nobody', 'wrong-3', refused, false],
    // From here the address has had three failures within the minute.
    ['nobody', 'wrong-4', refused, true],
    ['admin', 'wrong-5', refused, true],
    ['admin', ADMIN_PASSWORD, 'signed in', true],
    ['admin', 'wrong-6', refused, false],
  ];
  const logons = () => Number(query(data, "SELECT count(*) FROM qmv_user_activity WHERE activity = 'UserLogon'")[0][0]);
  const before = logons();
  for (const [user, password, answer, slowed] of steps) {
    assert.deepEqual(await attemptSignIn(user, password), { answer, slowed }, `${user} / ${password}`);
  }
  // Only the two good pairs signed in, the slowed one too.
  assert.equal(logons() - before, 2);
});
