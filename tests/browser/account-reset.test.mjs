// The password reset road end to end: the reminder mail, its link, the new password taken at
// sign-in and the old one refused, and the link refused when opened again; a link that
// expired while its form was open changes nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeDataFolder, query, signIn, testData } from './qmv-helpers.mjs';
import { actionLink, answerMessageBox, byName, info, useMailingProgram, waitForMails } from './account-helpers.mjs';

const data = makeDataFolder();
const run = useMailingProgram(test, data, () => {
  testData(data, 'user', 'ana', 'Old-secret1', 'operator');
});

async function loginPage() {
  const context = await run.browser.newContext({ locale: 'es-ES' });
  const page = await context.newPage();
  await page.goto(run.server.url);
  await byName(page, 'qmk_login').waitFor();
  return page;
}

test('a mailed reset link changes the password once', async () => {
  const page = await loginPage();
  await byName(page, 'user').fill('ana');
  await byName(page, 'forgot_password').click();
  await answerMessageBox(page, 'Se ha enviado un correo de reactivación', 'Aceptar');
  const [mail] = await waitForMails(run.sink, 1);
  assert.equal(mail.to, 'ana@example.test');
  const link = actionLink(mail.text);
  assert.ok(link.startsWith(run.server.url.replace(/\/$/, '') + '?acc='), link);
  await page.context().close();

  // The link's page speaks the session's language: the Spanish browser's, the account having none.
  const reset = await loginPage().then(async (p) => {
    await p.goto(link);
    await byName(p, 'qmk_user_password_reset').waitFor();
    return p;
  });
  const refusals = [
    ['12345', '12345', 'Clave de acceso demasiado corta'],
    ['New-secret', 'new-secret', 'Clave de acceso no coincide'],
  ];
  for (const [first, second, message] of refusals) {
    await byName(reset, 'password').fill(first);
    await byName(reset, 'password2').fill(second);
    await byName(reset, 'submit-button').click();
    await info(reset, message);
  }
  await byName(reset, 'password').fill('New-secret');
  await byName(reset, 'password2').fill('New-secret');
  await byName(reset, 'password2').press('Enter');
  await reset.locator('.webui-dialog .modal-content:visible').filter({ hasText: 'Su contraseña ha sido cambiada.' })
    .waitFor();
  // The refusal shown before is gone with the change.
  assert.equal((await byName(reset, 'info').textContent()).trim(), '');
  await answerMessageBox(reset, 'Su contraseña ha sido cambiada.', 'Aceptar');
  await byName(reset, 'qmk_login').waitFor();
  assert.equal(query(data, "SELECT count(*) FROM qmv_user_activity WHERE activity LIKE 'CloudUserPasswordReset: %'")[0][0], '1');

  await signIn(reset, 'ana', 'Old-secret1');
  // Sign-in speaks the same language.
  await info(reset, 'Error: Credenciales no válidas');
  await signIn(reset, 'ana', 'New-secret');
  await byName(reset, 'qmk_login').waitFor({ state: 'detached' });
  await reset.context().close();

  const again = await loginPage();
  await again.goto(link);
  await byName(again, 'qmk_error_screen').waitFor();
  assert.match(await byName(again, 'qmk_error_screen').textContent(), /Invalid action code/);
  assert.equal(await byName(again, 'qmk_user_password_reset').count(), 0);
  await again.context().close();
});

test('a reset form whose link has expired since it opened changes nothing', async () => {
  testData(data, 'user', 'eva', 'Old-secret2', 'operator');
  const code = testData(data, 'acc', 'user_passwordreset', 'eva', '');
  const page = await loginPage();
  await page.goto(run.server.url + '?acc=' + code);
  await byName(page, 'qmk_user_password_reset').waitFor();
  query(data, "UPDATE qmv_acc_actions SET expires = '2000-01-01 00:00:00' WHERE action = 'user_passwordreset' AND spent = 0");
  await byName(page, 'password').fill('New-secret2');
  await byName(page, 'password2').fill('New-secret2');
  await byName(page, 'submit-button').click();
  await info(page, 'El enlace ya no es válido.');
  const changes = "SELECT count(*) FROM qmv_user_activity WHERE activity = 'CloudUserPasswordReset: ' || (SELECT id FROM qmv_users WHERE name = 'eva')";
  assert.equal(query(data, changes)[0][0], '0');
  await page.context().close();

  const login = await loginPage();
  await signIn(login, 'eva', 'Old-secret2');
  await byName(login, 'qmk_login').waitFor({ state: 'detached' });
  await login.context().close();
});
