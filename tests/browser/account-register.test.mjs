// Cloud self-registration: each refusal of the form, one account and one mail per Enter, the
// link from the site's public address, sign-in refused before the activation and taken after
// it, and the activation link refused when opened again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeDataFolder, query, signIn, testData } from './qmv-helpers.mjs';
import { actionLink, answerMessageBox, byName, info, mails, useMailingProgram, waitForMails } from './account-helpers.mjs';

const data = makeDataFolder();
const run = useMailingProgram(test, data, () => {
  testData(data, 'user', 'ana', 'Secret-ana1', 'operator');
});

async function newPage(address) {
  const context = await run.browser.newContext({ locale: 'es-ES' });
  const page = await context.newPage();
  await page.goto(address);
  return page;
}

async function fillForm(page, { name = '', email = '', password = '', password2 = password, accept = false }) {
  await byName(page, 'usera').fill(name);
  await byName(page, 'email').fill(email);
  await byName(page, 'password').fill(password);
  await byName(page, 'password2').fill(password2);
  await byName(page, 'acept_terms').locator('input').setChecked(accept);
}

test('registration refuses each bad form, then creates one account that works after activation', async () => {
  const port = new URL(run.server.url).port;
  query(data, `INSERT INTO qmv_params (property, value) VALUES ('qmv_mainurl', 'http://127.0.0.1:${port}/')`);
  const page = await newPage(run.server.url + '?_=/create_account');
  await byName(page, 'qmk_cloud_user_register').waitFor();
  assert.equal(await byName(page, 'language').inputValue(), '1', 'no language cookie preselects "Inglés"');

  const refusals = [
    [{}, 'Nombre de usuario es obligatorio'],
    [{ name: 'nuevo' }, 'Correo electrónico es obligatorio'],
    [{ name: 'nuevo', email: 'no-es-correo' }, 'Correo electrónico no válido'],
    [{ name: 'nuevo', email: 'ana@example.test', password: '1' }, 'Nombre de usuario o correo electrónico ya registrados'],
    [{ name: 'nuevo', email: 'nuevo@example.test', password: '12345' }, 'Clave de acceso demasiado corta'],
    [{ name: 'nuevo', email: 'nuevo@example.test', password: 'Secret1', password2: 'secret1' }, 'Clave de acceso no coincide'],
    [{ name: 'nuevo', email: 'nuevo@example.test', password: 'Secret1' }, 'Debe aceptar las condiciones de uso para continuar'],
  ];
  for (const [form, message] of refusals) {
    await fillForm(page, form);
    await byName(page, 'submit-button').click();
    await info(page, message);
  }
  assert.equal(query(data, "SELECT count(*) FROM qmv_users WHERE name = 'nuevo'")[0][0], '0');

  await fillForm(page, { name: 'nuevo', email: 'nuevo@example.test', password: 'Secret1', accept: true });
  await byName(page, 'language').selectOption('0');
  await byName(page, 'usera').press('Enter');
  // A Spanish session: the kit's Ok button speaks Spanish.
  await answerMessageBox(page, 'Se ha enviado un correo de activación a su dirección', 'Aceptar');
  await byName(page, 'qmk_login').waitFor();
  const [mail] = await waitForMails(run.sink, 1);
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal(mails(run.sink).length, 1, 'one Enter registers once');
  assert.equal(query(data, "SELECT count(*) FROM qmv_users WHERE name = 'nuevo' AND type = 'cloud'")[0][0], '1');
  assert.deepEqual(
    query(data, "SELECT value FROM qmv_user_params p JOIN qmv_users u ON u.id = p.usr_id WHERE u.name = 'nuevo' AND p.property = 'ui_language'"),
    [['spanish']],
  );
  assert.equal(mail.to, 'nuevo@example.test');
  assert.equal(mail.subject, 'Bienvenido a Varnex');
  assert.match(mail.text, /Hola nuevo:/);
  const link = actionLink(mail.text);
  assert.ok(link.startsWith(`http://127.0.0.1:${port}?acc=`), link);

  await signIn(page, 'nuevo', 'Secret1');
  await info(page, 'Error: Credenciales no válidas');
  await page.context().close();

  const activation = await newPage(link);
  await byName(activation, 'qmk_user_activation').waitFor();
  assert.equal(
    (await byName(activation, 'qmk_activation_message').textContent()).trim(),
    'Su cuenta ha sido activada, ya puede iniciar sesión en el sistema.',
  );
  assert.equal(query(data, "SELECT count(*) FROM qmv_user_activity WHERE activity = 'CloudUserActivated'")[0][0], '1');
  await byName(activation, 'qmk_go_to_login').click();
  await byName(activation, 'qmk_login').waitFor();
  await signIn(activation, 'nuevo', 'Secret1');
  await byName(activation, 'qmk_cloud_welcome').waitFor();
  await activation.context().close();

  const again = await newPage(link);
  await byName(again, 'qmk_error_screen').waitFor();
  assert.equal(await byName(again, 'qmk_user_activation').count(), 0);
  await again.context().close();
});
