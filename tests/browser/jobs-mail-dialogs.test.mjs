// The mail input dialogs of a job's input page: the IMAP account dialog (defaults, refusals,
// save and edit with the password kept or replaced and never written in the clear, the
// connection test against the Dovecot of the test run and its instance without MOVE) and the
// mail rules dialog (add, order, a second rule of a sender refused, a cell edit rewriting its
// row, a further edit under the changed sender, delete).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, testData, useProgram } from './qmv-helpers.mjs';
import { checkSizes, choose, dialogWithTitle, expand, openJobs, tree } from './jobs-helpers.mjs';
import { filesBelow } from './output-helpers.mjs';

const data = makeDataFolder();
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => testData(data, 'job', 'Correo', '', 'linked'),
});
const fixtureFile = (name) => readFileSync(path.join(process.env.VARN_TEST_IMAP_DIR, name), 'utf8').trim();
const imapPort = fixtureFile('imap_port');
const noMovePort = fixtureFile('nomove_port');

async function openMailSection() {
  const page = await openJobs(run);
  await tree(page).waitFor();
  await expand(page, 'Correo');
  await choose(page, 'Correo', 'Entrada');
  await named(page, 'jobcfg_input').waitFor();
  await named(page, 'imap_group').locator('.webui-panel-toggle').click();
  await named(page, 'imap_add').waitFor({ state: 'visible' });
  return page;
}

const field = (dialog, name) => dialog.locator(`[data-name="${name}"]`).locator('xpath=self::input|.//input').first();

// A notice under its caption with its text; closed with its button (the next box of the same
// caption may follow at once).
async function notice(page, caption, text) {
  const box = dialogWithTitle(page, caption).filter({ has: page.getByText(text, { exact: true }) });
  await box.waitFor();
  await box.getByRole('button').click();
  await box.waitFor({ state: 'detached' });
}

// What `read` gives once it equals `value` (the server writes after the page has moved on), or
// what it gives after ten seconds.
async function settled(read, value) {
  const wanted = JSON.stringify(value);
  for (let i = 0; i < 100 && JSON.stringify(read()) !== wanted; i += 1) await new Promise((r) => setTimeout(r, 100));
  return read();
}

const stored = (name) => query(data, `SELECT port, cfguser, password_sealed, check_interval, delete_after_import, ` +
  `move_to_folder FROM qmv_imap_cfgs WHERE name = '${name}'`)[0];

test('an account is created with its defaults and checks, tested against Dovecot and edited', async () => {
  const page = await openMailSection();
  await named(page, 'imap_add').click();
  const dialog = dialogWithTitle(page, 'Añadir cuenta IMAP4');
  await dialog.waitFor();
  const values = {};
  for (const name of ['imap_port', 'imap_folder', 'imap_interval', 'imap_max', 'imap_basename', 'imap_password'])
    values[name] = await field(dialog, name).inputValue();
  assert.deepEqual(values, { imap_port: '143', imap_folder: 'INBOX', imap_interval: '300', imap_max: '-1',
    imap_basename: 'MailBatch_%job_batch_counter%', imap_password: '' });
  for (const name of ['imap_ssl', 'imap_starttls', 'imap_autoset'])
    assert.equal(await field(dialog, name).isChecked(), false, name);
  for (const name of ['imap_error_to_sender', 'imap_body_as_page', 'imap_one_doc', 'imap_sender_owner', 'imap_active',
    'imap_delete', 'imap_mark_read'])
    assert.equal(await field(dialog, name).isChecked(), true, name);
  assert.equal(await field(dialog, 'imap_move_to').isDisabled(), true);
  assert.equal(await field(dialog, 'imap_mark_read').isDisabled(), true);
  assert.equal(await dialog.getByRole('option').first().textContent(),
    '0 - (default) Allow underlying interface to select the most secure protocol (currently TLS 1.0)');
  await checkSizes(page, 'jobs-mail-account-new', {
    test: named(page, 'imap_test'), save: named(page, 'imap_save'), cancel: named(page, 'imap_cancel') });
  await page.setViewportSize({ width: 1280, height: 720 });

  await named(page, 'imap_save').click();
  await notice(page, 'Atención', 'Nombre no puede estar vacío');
  await field(dialog, 'imap_delete').click();
  assert.equal(await field(dialog, 'imap_move_to').isDisabled(), false);
  await field(dialog, 'imap_name').fill('Buzón prueba');
  await field(dialog, 'imap_server').fill('127.0.0.1');
  await field(dialog, 'imap_port').fill(`${imapPort}abc`);
  await field(dialog, 'imap_user').fill('mbox08');
  await field(dialog, 'imap_password').fill('secret');
  await field(dialog, 'imap_interval').fill('');
  await field(dialog, 'imap_move_to').fill('Archive');
  await named(page, 'imap_test').click();
  await notice(page, 'Información IMAP', 'Connection Ok, Mailbox is empty');
  // The same mailbox through the server that does not offer MOVE.
  await field(dialog, 'imap_port').fill(noMovePort);
  await named(page, 'imap_test').click();
  await notice(page, 'Información IMAP', 'Connection Ok, Mailbox is empty');
  await notice(page, 'Información IMAP', 'El servidor IMAP no permite mover a otra carpeta');
  await field(dialog, 'imap_port').fill(`${imapPort}abc`);
  assert.equal(stored('Buzón prueba'), undefined, 'the test stores nothing');
  await named(page, 'imap_save').click();
  await dialog.waitFor({ state: 'detached' });
  const row = stored('Buzón prueba');
  assert.deepEqual([row[0], row[1], row[3], row[4], row[5]], [imapPort, 'mbox08', '0', '0', 'Archive']);
  assert.ok(row[2].startsWith('sb1:') && !row[2].includes('secret'), 'the password is sealed');

  await named(page, 'imap_add').click();
  const second = dialogWithTitle(page, 'Añadir cuenta IMAP4');
  await field(second, 'imap_name').fill('Buzón prueba');
  await named(page, 'imap_save').click();
  await notice(page, 'Atención', 'Nombre ya existe');
  await named(page, 'imap_cancel').click();
  await second.waitFor({ state: 'detached' });

  await named(page, 'imap_accounts').locator('[data-name="imap_edit"]').first().click();
  const edit = dialogWithTitle(page, 'Editar cuenta IMAP4');
  await edit.waitFor();
  assert.equal(await field(edit, 'imap_name').inputValue(), 'Buzón prueba');
  assert.equal(await field(edit, 'imap_name').isDisabled(), true);
  assert.equal(await field(edit, 'imap_password').inputValue(), '');
  assert.equal((await named(page, 'imap_save').textContent()).trim(), 'Modificar');
  assert.ok(!(await page.content()).includes('secret'), 'the stored password never reaches the browser');
  await named(page, 'imap_test').click();
  await notice(page, 'Información IMAP', 'Connection Ok, Mailbox is empty');
  await field(edit, 'imap_folder').fill('Archive');
  await named(page, 'imap_save').click();
  await edit.waitFor({ state: 'detached' });
  assert.equal(stored('Buzón prueba')[0], imapPort);

  // The stored password still logs in after a save with an empty field; a typed one replaces it.
  await named(page, 'imap_accounts').locator('[data-name="imap_edit"]').first().click();
  const again = dialogWithTitle(page, 'Editar cuenta IMAP4');
  await again.waitFor();
  await named(page, 'imap_test').click();
  await notice(page, 'Información IMAP', 'Connection Ok, Mailbox is empty');
  await field(again, 'imap_password').fill('Otra-Clave9');
  await named(page, 'imap_save').click();
  await again.waitFor({ state: 'detached' });
  assert.ok(!stored('Buzón prueba')[2].includes('Otra-Clave9'));
  await named(page, 'imap_accounts').locator('[data-name="imap_edit"]').first().click();
  const replaced = dialogWithTitle(page, 'Editar cuenta IMAP4');
  await replaced.waitFor();
  await named(page, 'imap_test').click();
  const error = dialogWithTitle(page, 'Error IMAP');
  await error.waitFor();
  const text = await error.locator('.modal-body').textContent();
  assert.match(text, /^The server returned negative reply, Error #312/);
  assert.ok(!text.includes('Otra-Clave9'));
  await error.getByRole('button').click();
  await named(page, 'imap_cancel').click();
  await replaced.waitFor({ state: 'detached' });
  assert.ok(filesBelow(data.env.VARN_LOG_DIR).length > 0, 'the run writes its trace');
  for (const secret of ['secret', 'Otra-Clave9']) {
    for (const file of filesBelow(data.env.VARN_LOG_DIR))
      assert.equal(readFileSync(file, 'utf8').includes(secret), false, `${secret} in ${file}`);
    assert.equal(readFileSync(data.database).includes(secret), false, `${secret} in the database`);
    assert.equal(run.server.output().includes(secret), false, `${secret} on the console`);
    assert.equal((await page.content()).includes(secret), false, `${secret} on the page`);
  }
  await page.context().close();
});

const rules = () => query(data, "SELECT senderregexp, coalesce(att_importonlyregexp, 'NULL'), " +
  "coalesce(att_ignorefilesregexp, 'NULL'), coalesce(att_splitdocifmeets, 'NULL'), " +
  "coalesce(att_joindocifmeets, 'NULL') FROM qmv_mail_rules ORDER BY senderregexp");

async function tableRows(dialog) {
  const texts = [];
  for (const row of await dialog.locator('[data-name="mailrules_table"] .webui-tv-row').all())
    texts.push((await row.locator('.webui-tv-cell').allTextContents()).map((t) => t.trim()).slice(1));
  return texts;
}

test('mail rules are added in sender order, rewritten by a cell edit and deleted', async () => {
  const page = await openMailSection();
  await named(page, 'imap_rules').click();
  const dialog = dialogWithTitle(page, 'Reglas e-mail');
  await dialog.waitFor();
  assert.equal(await named(page, 'mailrules_delete').isDisabled(), true);
  const link = named(page, 'mailrules_tester');
  assert.deepEqual([await link.getAttribute('href'), await link.getAttribute('target'), await link.getAttribute('rel')],
    ['https://regex101.com/', '_blank', 'noopener noreferrer']);
  await named(page, 'mailrules_add').click();
  await notice(page, 'Error', 'Obligatorio: Dirección de origen');
  assert.deepEqual(rules(), []);

  for (const [sender, only, ignore] of [['proveedor@', '\\.pdf$', ''], ['*', '', '%img.size%<5000']]) {
    await named(page, 'mailrules_senderregexp').fill(sender);
    await named(page, 'mailrules_att_importonlyregexp').fill(only);
    await named(page, 'mailrules_att_ignorefilesregexp').fill(ignore);
    await named(page, 'mailrules_add').click();
    await dialog.getByText(sender, { exact: true }).first().waitFor();
  }
  assert.equal(await named(page, 'mailrules_senderregexp').inputValue(), '');
  assert.deepEqual(rules(), [['*', 'NULL', '%img.size%<5000', 'NULL', 'NULL'],
    ['proveedor@', '\\.pdf$', 'NULL', 'NULL', 'NULL']]);
  assert.deepEqual((await tableRows(dialog)).map((r) => r[0]), ['*', 'proveedor@']);
  assert.deepEqual((await named(page, 'mailrules_table').locator('.webui-tv-hcell').allTextContents())
    .map((t) => t.trim()), ['#', 'Remitente', 'Importar solo si', 'Ignorar si', 'Dividir documento si',
    'Unir documentos si']);
  await checkSizes(page, 'jobs-mail-rules', {
    table: named(page, 'mailrules_table'), add: named(page, 'mailrules_add'), ok: named(page, 'mailrules_ok') });
  await page.setViewportSize({ width: 1280, height: 720 });
  await assert.rejects(insertDuplicate(), 'the key refuses a second rule of the same sender');
  // Through the form: the dialog says why, nothing is added and the form keeps its texts.
  await named(page, 'mailrules_senderregexp').fill('*');
  await named(page, 'mailrules_att_importonlyregexp').fill('\\.tif$');
  await named(page, 'mailrules_add').click();
  await notice(page, 'Error', "Ya existe una regla para el remitente '*'");
  assert.equal(await named(page, 'mailrules_senderregexp').inputValue(), '*');
  assert.equal(await named(page, 'mailrules_att_importonlyregexp').inputValue(), '\\.tif$');
  assert.equal(rules().length, 2);
  assert.deepEqual((await tableRows(dialog)).map((r) => r[0]), ['*', 'proveedor@']);
  // An expression that does not compile is refused in the dialog, with the compiler's reason.
  await named(page, 'mailrules_senderregexp').fill('clientes@');
  await named(page, 'mailrules_att_importonlyregexp').fill('([unclosed');
  await named(page, 'mailrules_add').click();
  const invalid = dialogWithTitle(page, 'Error');
  await invalid.getByText(/^Expresión regular no válida: \(\[unclosed \(.+\)$/).waitFor();
  await invalid.getByRole('button').click();
  await invalid.waitFor({ state: 'detached' });
  assert.equal(rules().length, 2);
  await named(page, 'mailrules_senderregexp').fill('');
  await named(page, 'mailrules_att_importonlyregexp').fill('');

  const cell = dialog.locator('[data-name="mailrules_table"] .webui-tv-row').nth(1).locator('.webui-tv-cell').nth(2);
  await cell.click();
  const editor = cell.locator('input');
  await editor.fill('');
  await editor.press('Enter');
  for (let i = 0; i < 50 && rules()[1][1] !== 'NULL'; ++i) await page.waitForTimeout(100);
  assert.deepEqual(rules()[1], ['proveedor@', 'NULL', 'NULL', 'NULL', 'NULL']);

  // A changed sender rewrites the rule it had; a further edit of the row goes under the new one.
  await editCell(page, dialog, 1, 1, 'proveedores@');
  assert.deepEqual(await settled(() => rules().map((r) => r[0]), ['*', 'proveedores@']), ['*', 'proveedores@']);
  await editCell(page, dialog, 1, 3, '^firma');
  assert.deepEqual(await settled(() => rules()[1], ['proveedores@', 'NULL', '^firma', 'NULL', 'NULL']),
    ['proveedores@', 'NULL', '^firma', 'NULL', 'NULL']);
  assert.deepEqual(query(data, "SELECT activity FROM qmv_user_activity WHERE activity LIKE 'qmv_mail_rules %' " +
    "ORDER BY rowid DESC LIMIT 3").map((r) => r[0]).reverse(), ['qmv_mail_rules senderregexp set to: proveedores@',
    'qmv_mail_rules att_importonlyregexp set to: ', 'qmv_mail_rules att_ignorefilesregexp set to: ^firma']);
  // A sender the job already has is refused in the dialog; the stored rule stays as it was and
  // the row shows it again.
  await editCell(page, dialog, 1, 1, '*');
  await notice(page, 'Error', "Ya existe una regla para el remitente '*'");
  assert.deepEqual(rules().map((r) => r[0]), ['*', 'proveedores@']);
  assert.deepEqual((await tableRows(dialog)).map((r) => r[0]), ['*', 'proveedores@']);
  // So is an expression that does not compile, typed into a cell.
  await editCell(page, dialog, 1, 3, '(?<');
  const broken = dialogWithTitle(page, 'Error');
  await broken.getByText(/^Expresión regular no válida: \(\?< /).waitFor();
  await broken.getByRole('button').click();
  await broken.waitFor({ state: 'detached' });
  assert.deepEqual(rules()[1], ['proveedores@', 'NULL', '^firma', 'NULL', 'NULL']);

  await dialog.locator('[data-name="mailrules_table"] .webui-tv-row').nth(1).locator('.webui-tv-cell').first().click();
  await named(page, 'mailrules_delete').click();
  const question = dialogWithTitle(page, 'Atención');
  await question.getByText("¿Desea eliminar la configuración 'proveedores@'?").waitFor();
  await question.getByRole('button', { name: 'Sí' }).click();
  await question.waitFor({ state: 'detached' });
  await dialog.getByText('proveedores@', { exact: true }).waitFor({ state: 'detached' });
  assert.deepEqual(rules().map((r) => r[0]), ['*']);
  await named(page, 'mailrules_ok').click();
  await dialog.waitFor({ state: 'detached' });
  await page.context().close();
});

// Types `text` into the cell of the table's row and column and ends the edit with Enter.
async function editCell(page, dialog, row, column, text) {
  const cell = dialog.locator('[data-name="mailrules_table"] .webui-tv-row').nth(row).locator('.webui-tv-cell')
    .nth(column);
  await cell.click();
  const editor = cell.locator('input');
  await editor.fill(text);
  await editor.press('Enter');
  await editor.waitFor({ state: 'detached' });
}

async function insertDuplicate() {
  query(data, "INSERT INTO qmv_mail_rules (job_id, senderregexp) SELECT job_id, '*' FROM qmv_mail_rules LIMIT 1");
}
