// The settings dialog of the document management output module on a job whose chain holds the
// converter "PDF" and the module "Gestor M-FILES", with the test double of the server's
// interface registered in the machine settings file (tests/outputplugins/TestMFilesServer.h):
// the stored values and the defaulting rules, the property table rebuilt from the stored row
// list, Cancel leaving job_config.xml as it was, the connection with the typed values or the
// stored password, the vaults with the choice kept, types and classes, class changes resetting
// and restoring typed values, each failure, saving with "SAVECONFIGNOW" last, no registered
// interface, and the password kept away from the page, the trace and the job file.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, useProgram } from './qmv-helpers.mjs';
import { checkSizes, dialogWithTitle, jobConfigText, outputTestData, until } from './jobs-helpers.mjs';
import { assertSecretNowhere, chosen, closeWith, configure, moduleParameters, openOutput, options } from './output-helpers.mjs';

const data = makeDataFolder();
const JOB = 'Archivo';
const MODULE = 'Gestor M-FILES';
const PASSWORD = 'Almacén-Secreto-7';
const outputData = (...args) => outputTestData(data, ...args);

const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    outputData('register');
    outputData('shipped');
    outputData('mfiles', 'on');
    outputData('mfilesjob', JOB, PASSWORD);
    for (const batch of ['M1', 'M2', 'M3', 'M4', 'M5']) outputData('batch', JOB, batch, '1', '0');
  },
});

const configText = () => jobConfigText(data, JOB);
const jobFile = () => readFileSync(path.join(data.env.VARN_DATA_DIR, 'jobs', JOB, 'job_config.xml'));
const openDialog = (page) => configure(page, MODULE, 'Configuración salida M-FILES');

// The property table, a row a line: each cell as its texts, a value edit as "[value]", a check
// box as "☑"/"☐" with "!" when it is disabled; the "..." buttons left out.
async function tableRows(dialog) {
  return named(dialog, 'mfiles_fields').evaluate((table) => [...table.querySelectorAll('tr')].map((tr) => [...tr.children]
    .map((cell) => {
      const box = cell.querySelector('input[type=checkbox]');
      if (box) return (box.checked ? '☑' : '☐') + (box.disabled ? '!' : '');
      const edit = cell.querySelector('input');
      const texts = [...cell.querySelectorAll('span, div')].filter((e) => !e.querySelector('*'))
        .map((e) => e.textContent.trim()).filter((t) => t && t !== '...');
      const own = texts.length ? texts : [cell.textContent.trim()].filter((t) => t && t !== '...');
      return (edit ? `[${edit.value}]` : '') + own.join('');
    }).join(' | ')));
}

// Waits until `read()` (async) gives `expected`, compared as JSON; returns what it gives last.
async function eventually(read, expected) {
  let value;
  for (let i = 0; i < 100; i += 1) {
    value = await read();
    if (JSON.stringify(value) === JSON.stringify(expected)) break;
    await new Promise((r) => setTimeout(r, 50));
  }
  return value;
}

// Waits until the table's first column (below the header) is `labels`; returns the rows.
async function untilLabels(dialog, labels) {
  await eventually(async () => (await tableRows(dialog)).slice(1).map((r) => r.split(' | ')[0]), labels);
  return tableRows(dialog);
}

// The row of the table whose first cell is `label` (the `n`th of them).
const row = (dialog, label, n = 0) => named(dialog, 'mfiles_fields')
  .locator(`xpath=.//tr[td[1][normalize-space(.)="${label}"]]`).nth(n);

// The message box or error viewer that comes next: its title and text (the viewer's text area);
// closed with its button.
async function nextMessage(page) {
  const titles = ['Atención', 'Error', 'Error conectando al servidor'].map((t) => `.modal-title:text-is("${t}")`);
  const found = page.locator('.modal', { has: page.locator(titles.join(', ')) }).last();
  await found.waitFor();
  // The box itself: the next one may follow as soon as it closes.
  const box = await found.elementHandle();
  const title = (await (await box.$('.modal-title')).textContent()).trim();
  const area = await box.$('textarea');
  const text = area ? await area.inputValue() : await (await box.$('.modal-body')).textContent();
  await (await box.$('.modal-footer button')).click();
  await box.waitForElementState('hidden');
  return [title, text.trim()];
}

async function connect(page, dialog, messages = 1) {
  await named(dialog, 'mfiles_test').click();
  const seen = [];
  for (let i = 0; i < messages; i += 1) seen.push(await nextMessage(page));
  return seen;
}

const FACTURA_STORED = ['OwnerId | 101 | ', 'OwnerPropDef | 1102 | ', 'OwnerPropDef | [%cliente%] | ☑!',
  'Importe | [100](type:double-precision floating point.)(id:1001) | ☑',
  'Notas | [](type:Multi-line text.)(id:1007) | ☐', 'Suelto | [](type:)(id:) | ☐'];

test('the dialog shows the stored values with the defaulting rules and the table from the row list; Cancel keeps the job file', async () => {
  const before = jobFile();
  const page = await openOutput(run, JOB, 'M1');
  const dialog = await openDialog(page);
  const value = (name) => named(dialog, name).inputValue();
  assert.equal(await value('name'), MODULE);
  assert.equal(await named(dialog, 'name').isEditable(), false);
  assert.deepEqual(await options(dialog, 'source'), ['PDF']);
  assert.deepEqual(await options(dialog, 'CredentialsType'), ['SpecificWindowsUser', 'SpecificMFilesUser']);
  assert.equal(await chosen(dialog, 'CredentialsType'), 'SpecificWindowsUser', 'LoggedOnWindowsUser shows as this');
  assert.deepEqual(await options(dialog, 'ProtocolSequence'), ['ncacn_ip_tcp', 'ncacn_spx', 'ncalrpc', 'ncacn_http']);
  assert.deepEqual([await value('host'), await value('username'), await value('domain'), await value('Endpoint'),
    await chosen(dialog, 'ProtocolSequence')], ['mfiles.example', 'admin', 'EMPRESA', '4466', 'ncacn_http']);
  assert.equal(await value('password'), '');
  assert.equal(await named(dialog, 'password').getAttribute('type'), 'password');
  for (const [box, entries] of [['Vault', ['Demo']], ['ObjectType', ['[0]Documento']], ['ObjectClass', ['[1]Factura']]]) {
    assert.deepEqual(await options(dialog, box), entries, box);
    assert.equal(await chosen(dialog, box), entries[0], box);
  }
  // Empty stored values: three boxes show "false", the others no choice.
  const boxes = {};
  for (const box of ['AllowAnonymousConnection', 'AppsDocUpdate', 'AppsExternalDB', 'AddToIdDeletePrevious',
    'stopOnErrors', 'AppsDocUpload', 'SingleFile']) boxes[box] = await chosen(dialog, box);
  assert.deepEqual(boxes, { AllowAnonymousConnection: null, AppsDocUpdate: 'false', AppsExternalDB: null,
    AddToIdDeletePrevious: null, stopOnErrors: 'true', AppsDocUpload: 'false', SingleFile: 'false' });
  assert.deepEqual([await value('AddToId'), await value('IdOverwrite'), await value('FileName')],
    ['ID-1', '', '%batch_name%.pdf']);
  const labels = (await named(dialog, 'mfiles_form').locator('label').allTextContents()).map((l) => l.trim());
  assert.deepEqual(labels, ['Nombre', 'Origen', 'Filtros origen', 'Dirección del Servidor',
    'Tipo de Credenciales de conexión', 'Usuario', 'Clave', 'Dominio', 'ProtocolSequence', 'Endpoint',
    'Allow Anonymous Connection', 'Vault', 'ObjectType', 'ObjectClass', 'Actualizar documento (si existe id)',
    'Añadir a un ID existente', 'Objecto vinculado a BD Externa', 'Usar una propiedad como ID',
    'Borrar documento si existe', 'Detener si hay errores', 'Subir documento', 'Fichero único', 'Nombre fichero']);
  assert.deepEqual((await dialog.locator('h4').allTextContents()).map((h) => h.trim()),
    ['Servidor M-FILES', 'Exportación a M-FILES', 'Enlace de campos a M-FILES']);
  assert.deepEqual((await dialog.locator('.modal-footer button').allTextContents()).map((t) => t.trim()),
    ['Conectar al servidor', 'Aceptar', 'Cancelar']);
  const rows = await tableRows(dialog);
  assert.deepEqual(rows, ['Field | Value | Export', ...FACTURA_STORED]);

  await checkSizes(page, 'jobs-output-mfiles', {
    title: dialog.locator('.modal-header'),
    host: named(dialog, 'host'),
    footer: dialog.locator('.modal-footer'),
  });
  await row(dialog, 'Importe').scrollIntoViewIfNeeded();
  await checkSizes(page, 'jobs-output-mfiles-table', {
    title: dialog.locator('.modal-header'),
    importe: row(dialog, 'Importe'),
    footer: dialog.locator('.modal-footer'),
  });
  await page.setViewportSize({ width: 1280, height: 720 });

  // The "..." buttons show the variables and change nothing.
  await named(dialog, 'FileName_bt').click();
  const variables = dialogWithTitle(page, 'Variables');
  await variables.waitFor();
  await variables.locator('.modal-footer button').first().click();
  await variables.waitFor({ state: 'detached' });
  await row(dialog, 'Notas').locator('button').click();
  await variables.waitFor();
  await variables.locator('.modal-footer button').first().click();
  await variables.waitFor({ state: 'detached' });
  assert.equal(await value('FileName'), '%batch_name%.pdf');

  // Typing in the table sets the module at once, yet Cancel stores nothing.
  await row(dialog, 'Importe').locator('input[type=text]').first().fill('250');
  await row(dialog, 'Notas').locator('input[type=checkbox]').check();
  await named(dialog, 'host').fill('otro.example');
  await named(dialog, 'password').fill('tecleada');
  await closeWith(page, dialog, 'mfiles_cancel');
  assert.deepEqual(jobFile(), before);
  await assertSecretNowhere(run, data, page, configText(), PASSWORD);
  await page.context().close();
});

test('a connection lists the vaults with the choice kept, the types and classes, and class changes rebuild the table', async () => {
  const before = jobFile();
  const page = await openOutput(run, JOB, 'M2');
  const dialog = await openDialog(page);
  // The stored password serves while the field is empty.
  assert.deepEqual(await connect(page, dialog), [['Atención', 'Conectado a servidor']]);
  assert.deepEqual(await eventually(() => options(dialog, 'ObjectClass'), ['[1]Factura', '[2]Contrato laboral', '[3]Rota']),
    ['[1]Factura', '[2]Contrato laboral', '[3]Rota']);
  assert.deepEqual(await options(dialog, 'Vault'), ['Demo', 'Ventas 100%']);
  assert.equal(await chosen(dialog, 'Vault'), 'Demo');
  assert.deepEqual(await options(dialog, 'ObjectType'), ['[0]Documento', '[101]Cliente', '[102]Contrato']);
  assert.equal(await chosen(dialog, 'ObjectType'), '[0]Documento');
  assert.deepEqual(await options(dialog, 'ObjectClass'), ['[1]Factura', '[2]Contrato laboral', '[3]Rota']);
  assert.equal(await chosen(dialog, 'ObjectClass'), '[1]Factura');
  const factura = ['Importe | [100](type:double-precision floating point.)(id:1001) | ☑',
    'Fecha factura | [](type:Date.)(id:1002) | ☐', 'Cliente | [](type:Lookup (from a value list).)(id:1006) | ☐',
    'Notas | [](type:Multi-line text.)(id:1007) | ☐'];
  assert.deepEqual((await untilLabels(dialog, ['Importe', 'Fecha factura', 'Cliente', 'Notas'])).slice(1), factura);

  await row(dialog, 'Fecha factura').locator('input[type=text]').fill('%fecha%');
  await row(dialog, 'Fecha factura').locator('input[type=text]').press('Tab');
  await row(dialog, 'Cliente').locator('input[type=checkbox]').check();
  await named(dialog, 'ObjectClass').selectOption('[2]Contrato laboral');
  assert.deepEqual((await untilLabels(dialog, ['OwnerId', 'OwnerPropDef', 'OwnerPropDef', 'Titular', 'Fecha factura']))
    .slice(1), ['OwnerId | 101 | ', 'OwnerPropDef | 1101 | ', 'OwnerPropDef | [%cliente%] | ☑!',
    'Titular | [](type:Text.)(id:1008) | ☐', 'Fecha factura | [](type:Date.)(id:1002) | ☐']);
  // The first class again shows what was typed for it.
  await named(dialog, 'ObjectClass').selectOption('[1]Factura');
  assert.deepEqual((await untilLabels(dialog, ['Importe', 'Fecha factura', 'Cliente', 'Notas'])).slice(1),
    [factura[0], 'Fecha factura | [%fecha%](type:Date.)(id:1002) | ☐',
      'Cliente | [](type:Lookup (from a value list).)(id:1006) | ☑', factura[3]]);
  // A class whose rebuild fails shows the error and leaves the table as it was.
  await named(dialog, 'ObjectClass').selectOption('[3]Rota');
  assert.deepEqual(await nextMessage(page), ['Error conectando al servidor', 'Property definition 9999 not found.']);
  assert.deepEqual((await tableRows(dialog)).slice(1, 2), [factura[0]]);

  // The user's choice of another vault connects again; the class kept is not in it.
  await named(dialog, 'Vault').selectOption('Ventas 100%');
  assert.deepEqual(await nextMessage(page), ['Atención', 'Conectado a servidor']);
  assert.deepEqual(await eventually(() => options(dialog, 'ObjectClass'), ['[5]Pedido 100%']), ['[5]Pedido 100%']);
  assert.equal(await chosen(dialog, 'Vault'), 'Ventas 100%');
  assert.equal(await chosen(dialog, 'ObjectClass'), null);
  await named(dialog, 'ObjectClass').selectOption('[5]Pedido 100%');
  assert.deepEqual((await untilLabels(dialog, ['Número', 'Importe'])).slice(1),
    ['Número | [](type:32-bit integer.)(id:1009) | ☐', 'Importe | [](type:double-precision floating point.)(id:1001) | ☐']);
  // A wrong typed password fails at the server; no vault remains.
  await named(dialog, 'password').fill('no-es-la-clave');
  assert.deepEqual(await connect(page, dialog),
    [['Error conectando al servidor', 'Login failed: the user name or password is incorrect.']]);
  assert.deepEqual(await options(dialog, 'Vault'), []);
  await closeWith(page, dialog, 'mfiles_cancel');
  assert.deepEqual(jobFile(), before, 'a connection stores nothing');
  await assertSecretNowhere(run, data, page, configText(), PASSWORD);
  await page.context().close();
});

test('each failure of the server has its message and no registered interface has its own', async () => {
  const page = await openOutput(run, JOB, 'M3');
  const dialog = await openDialog(page);
  await named(dialog, 'username').fill('sinalmacenes');
  assert.deepEqual(await connect(page, dialog), [['Error', 'Error conectando a servidor']]);
  assert.deepEqual(await options(dialog, 'Vault'), []);
  // The failed connection emptied the vault box: the vaults come without a choice, and the
  // user's choice connects again.
  await named(dialog, 'username').fill('sinsesion');
  assert.deepEqual(await connect(page, dialog), [['Atención', 'Conectado a servidor']]);
  assert.deepEqual(await options(dialog, 'Vault'), ['Demo', 'Ventas 100%']);
  assert.equal(await chosen(dialog, 'Vault'), null);
  await named(dialog, 'Vault').selectOption('Demo');
  assert.deepEqual([await nextMessage(page), await nextMessage(page)],
    [['Atención', 'Conectado a servidor'], ['Atención', 'Error accediendo al almacen']]);
  assert.equal(await chosen(dialog, 'Vault'), 'Demo');
  assert.deepEqual(await options(dialog, 'ObjectClass'), ['[1]Factura'], 'the boxes stay as they were');
  assert.deepEqual(await tableRows(dialog), ['Field | Value | Export', ...FACTURA_STORED]);
  await named(dialog, 'username').fill('rotos');
  assert.deepEqual(await connect(page, dialog, 2),
    [['Atención', 'Conectado a servidor'], ['Error conectando al servidor', 'The vault is offline.']]);
  outputData('mfiles', 'off');
  try {
    await named(dialog, 'username').fill('admin');
    assert.deepEqual(await connect(page, dialog),
      [['Atención', 'No se puede crear interface al servidor M-FILES, consulte con su administrador']]);
    assert.deepEqual(await options(dialog, 'Vault'), ['Demo', 'Ventas 100%'], 'the vault box keeps its entries');
  } finally {
    outputData('mfiles', 'on');
  }
  await closeWith(page, dialog, 'mfiles_cancel');
  await assertSecretNowhere(run, data, page, configText(), PASSWORD);
  await page.context().close();
});

test('Aceptar stores every field with SAVECONFIGNOW last, the table typed and the password sealed; reopening shows them', async () => {
  const page = await openOutput(run, JOB, 'M4');
  let dialog = await openDialog(page);
  assert.deepEqual(await connect(page, dialog), [['Atención', 'Conectado a servidor']]);
  await named(dialog, 'Vault').selectOption('Ventas 100%');
  assert.deepEqual(await nextMessage(page), ['Atención', 'Conectado a servidor']);
  await eventually(() => options(dialog, 'ObjectClass'), ['[5]Pedido 100%']);
  await named(dialog, 'ObjectClass').selectOption('[5]Pedido 100%');
  await untilLabels(dialog, ['Número', 'Importe']);
  await row(dialog, 'Número').locator('input[type=text]').fill('%doc_number%');
  await row(dialog, 'Número').locator('input[type=text]').press('Tab');
  await row(dialog, 'Número').locator('input[type=checkbox]').check();
  await named(dialog, 'ObjectType').selectOption('[0]Documento');
  await named(dialog, 'AllowAnonymousConnection').selectOption('true');
  await named(dialog, 'SingleFile').selectOption('true');
  await named(dialog, 'FileName').fill('%batch_name%-%doc_number%.pdf');
  await closeWith(page, dialog, 'mfiles_ok');
  const saved = () => moduleParameters(configText(), 'outputs', MODULE);
  await until(() => saved().Vault, 'Ventas 100%');
  const stored = saved();
  assert.deepEqual([stored.name, stored.source, stored.CredentialsType, stored.Vault, stored.ObjectType,
    stored.ObjectClass, stored.AllowAnonymousConnection, stored.AppsDocUpdate, stored.AppsExternalDB,
    stored.AppsDocUpload, stored.SingleFile, stored.FileName, stored.SAVECONFIGNOW],
  [MODULE, 'PDF', 'SpecificWindowsUser', 'Ventas 100%', '[0]Documento', '[5]Pedido 100%', 'true', 'false', '',
    'false', 'true', '%batch_name%-%doc_number%.pdf', 'Ventas 100%']);
  assert.equal(Object.keys(stored).at(-1), 'SAVECONFIGNOW');
  assert.match(stored.password, /^sb1:/, 'the stored password is kept, sealed');
  assert.deepEqual([stored.internal_fieldsOrder_count, stored.internal_fieldsOrderVal_0, stored.internal_fieldsOrderVal_1],
    ['2', '[5]Pedido 100%|value|Número', '[5]Pedido 100%|value|Importe']);
  assert.deepEqual([stored['[5]Pedido 100%|value|Número'], stored['[5]Pedido 100%|include|Número'],
    stored['[5]Pedido 100%|type|Número'], stored['[5]Pedido 100%|id|Número']],
  ['%doc_number%', 'true', '32-bit integer.', '1009']);

  dialog = await openDialog(page);
  assert.equal(await chosen(dialog, 'Vault'), 'Ventas 100%');
  assert.equal(await chosen(dialog, 'SingleFile'), 'true');
  assert.equal(await named(dialog, 'password').inputValue(), '');
  assert.deepEqual((await tableRows(dialog)).slice(1),
    ['Número | [%doc_number%](type:32-bit integer.)(id:1009) | ☑',
      'Importe | [](type:double-precision floating point.)(id:1001) | ☐']);
  // The stored password still connects.
  assert.deepEqual(await connect(page, dialog), [['Atención', 'Conectado a servidor']]);
  await closeWith(page, dialog, 'mfiles_cancel');
  await assertSecretNowhere(run, data, page, configText(), PASSWORD);
  await page.context().close();
});
