// The settings dialogs of the output page's shipped components on a job whose chain holds the
// e-invoice converter "Facturae", the converter "PDF", a converter without a name and the file
// transfer module "Servidor FTP" (the vsftpd of the "ftp" fixture): the FTP dialog's fields and
// boxes, Cancel leaving job_config.xml as it was, the connection test with the typed values or
// the stored password, saving and reopening, a test export that delivers, the password kept
// away from the page, the trace log and the job file; the e-invoice dialog's name, source and
// Cancel.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, rmSync } from 'node:fs';
import path from 'node:path';
import { widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, useProgram } from './qmv-helpers.mjs';
import { checkSizes, dialogWithTitle, node, until, jobConfigText, outputTestData } from './jobs-helpers.mjs';
import { assertSecretNowhere, chosen, closeWith, configure, filesBelow, moduleParameters, openOutput as openOutputPage,
  options } from './output-helpers.mjs';

const data = makeDataFolder();
const fixture = (name) => readFileSync(path.join(process.env.VARN_TEST_FTP_DIR, name), 'utf8').trim();
const FTP = { port: fixture('port'), user: fixture('user'), password: fixture('password'), root: fixture('root_path') };
const AREA = `browser-${process.pid}`;
const JOB = 'Envios';

const outputData = (...args) => outputTestData(data, ...args);

const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    outputData('register');
    outputData('shipped');
    outputData('ftpjob', JOB, FTP.port, FTP.user, FTP.password, AREA);
    // A batch for each test, so that a test that fails with its batch open leaves the others theirs.
    for (const batch of ['F1', 'F2', 'F3', 'F4']) outputData('batch', JOB, batch, '2', '0');
  },
  tearDown: () => rmSync(path.join(FTP.root, AREA), { recursive: true, force: true }),
});

const configText = () => jobConfigText(data, JOB);

const parameters = (list, name) => moduleParameters(configText(), list, name);

const assertPasswordNowhere = (page) => assertSecretNowhere(run, data, page, configText(), FTP.password);
const openOutput = (batch) => openOutputPage(run, JOB, batch);

const openFtp = (page) => configure(page, 'Servidor FTP', 'Configuración salida FTP');

// Runs the connection test and reads the message box it ends with.
async function connectionTest(page, dialog) {
  await named(dialog, 'ftp_test').click();
  const box = page.locator('.modal', { has: page.locator('.modal-title:text-is("Info"), .modal-title:text-is("Error")') });
  await box.waitFor();
  const message = [await box.locator('.modal-title').textContent(), (await box.locator('.modal-body').textContent()).trim()];
  await box.locator('.modal-footer button').first().click();
  await box.waitFor({ state: 'detached' });
  return message;
}

test('the FTP dialog shows the module values and the boxes entries; Cancel leaves the job file as it was', async () => {
  const before = readFileSync(path.join(data.env.VARN_DATA_DIR, 'jobs', JOB, 'job_config.xml'));
  const page = await openOutput('F1');
  const active = node(named(page, 'output_tree'), 'Servidor FTP').locator('input[type=checkbox]').first();
  assert.equal(await active.isChecked(), true, 'the job has the module active');
  const dialog = await openFtp(page);
  const value = (name) => named(dialog, name).inputValue();
  assert.equal(await value('name'), 'Servidor FTP');
  assert.equal(await named(dialog, 'name').isEditable(), false);
  // The job's converters in order, without the one that has no name.
  assert.deepEqual(await options(dialog, 'source'), ['Facturae', 'PDF']);
  assert.equal(await chosen(dialog, 'source'), 'PDF');
  assert.deepEqual(await options(dialog, 'source_filters'), ['docstatus=any', 'docstatus=error', 'docstatus=validated']);
  assert.equal(await chosen(dialog, 'source_filters'), 'docstatus=any');
  assert.deepEqual(await options(dialog, 'pasive'), ['true', 'false']);
  assert.equal(await chosen(dialog, 'pasive'), 'true');
  assert.deepEqual([await value('host'), await value('port'), await value('username')], ['127.0.0.1', FTP.port, FTP.user]);
  assert.equal(await value('password'), '');
  assert.equal(await named(dialog, 'password').getAttribute('type'), 'password');
  assert.deepEqual([await value('MainPath'), await value('Dir'), await value('File'), await value('Extension')],
    [`/${AREA}`, '%batch_name%', 'doc', 'png']);
  for (const slot of ['MainPath', 'Dir', 'File', 'Extension'])
    assert.equal((await named(dialog, `${slot}_bt`).textContent()).trim(), '...');
  const labels = await dialog.locator('label').allTextContents();
  assert.deepEqual(labels.map((l) => l.trim()), ['Nombre', 'Origen', 'Filtros origen', 'Servidor ftp', 'Puerto ftp',
    'Modo pasivo', 'Usuario ftp', 'Clave ftp', 'Ruta principal', 'Directorio', 'Nombre fichero', 'Extensión']);
  assert.deepEqual((await dialog.locator('h4').allTextContents()).map((h) => h.trim()),
    ['Conexión FTP', 'Destino de los ficheros']);
  // A label names its field.
  assert.equal(await dialog.locator('label', { hasText: 'Servidor ftp' }).getAttribute('for'),
    await named(dialog, 'host').getAttribute('id'));
  assert.deepEqual((await dialog.locator('.modal-footer button').allTextContents()).map((t) => t.trim()),
    ['Probar conexión', 'Aceptar', 'Cancelar']);
  await checkSizes(page, 'jobs-output-ftp', {
    title: dialog.locator('.modal-header'),
    host: named(dialog, 'host'),
    footer: dialog.locator('.modal-footer'),
  });
  await page.setViewportSize({ width: 1280, height: 720 });
  await named(dialog, 'host').fill('otro.example');
  await named(dialog, 'password').fill('tecleada');
  await closeWith(page, dialog, 'ftp_cancel');
  assert.deepEqual(readFileSync(path.join(data.env.VARN_DATA_DIR, 'jobs', JOB, 'job_config.xml')), before);
  await assertPasswordNowhere(page);
  await page.context().close();
});

test('the connection test uses the typed values and the stored password when none is typed', async () => {
  const before = configText();
  const page = await openOutput('F2');
  const dialog = await openFtp(page);
  assert.deepEqual(await connectionTest(page, dialog), ['Info', 'Conectado a: 127.0.0.1']);
  const cases = [
    { password: 'not-the-password', port: FTP.port, pasive: 'true', message: ['Error', 'Error conectando al FTP: 127.0.0.1 (Login denied)'] },
    { password: '', port: '0abc', pasive: 'true', message: ['Error', "Error conectando al FTP: 127.0.0.1 (Couldn't connect to server)"] },
    { password: '', port: `${FTP.port}abc`, pasive: 'false', message: ['Info', 'Conectado a: 127.0.0.1'] },
    { password: FTP.password, port: FTP.port, pasive: 'true', message: ['Info', 'Conectado a: 127.0.0.1'] },
  ];
  for (const c of cases) {
    await named(dialog, 'password').fill(c.password);
    await named(dialog, 'port').fill(c.port);
    await named(dialog, 'pasive').selectOption(c.pasive);
    assert.deepEqual(await connectionTest(page, dialog), c.message, JSON.stringify({ ...c, password: '…' }));
  }
  await closeWith(page, dialog, 'ftp_cancel');
  assert.equal(configText(), before, 'a test stores nothing');
  await assertPasswordNowhere(page);
  await page.context().close();
});

test('Aceptar stores the values, reopening shows them, the stored password still serves and an export delivers', async () => {
  const page = await openOutput('F3');
  let dialog = await openFtp(page);
  await named(dialog, 'source').selectOption('Facturae');
  await named(dialog, 'source_filters').selectOption('docstatus=validated');
  await named(dialog, 'port').fill(`${FTP.port}x`);
  await named(dialog, 'pasive').selectOption('false');
  await named(dialog, 'Dir').fill('%batch_name%/sub');
  await closeWith(page, dialog, 'ftp_ok');
  const stored = await until(() => parameters('outputs', 'Servidor FTP').Dir, '%batch_name%/sub');
  assert.equal(stored, '%batch_name%/sub');
  const saved = parameters('outputs', 'Servidor FTP');
  assert.deepEqual([saved.name, saved.source, saved.sourcefilters, saved.port, saved.pasive, saved.File, saved.Extension],
    ['Servidor FTP', 'Facturae', 'docstatus=validated', `${FTP.port}x`, 'false', 'doc', 'png']);
  assert.match(saved.password, /^sb1:/, 'the password is kept sealed');

  dialog = await openFtp(page);
  assert.equal(await chosen(dialog, 'source'), 'Facturae');
  assert.equal(await chosen(dialog, 'source_filters'), 'docstatus=validated');
  assert.equal(await chosen(dialog, 'pasive'), 'false');
  assert.equal(await named(dialog, 'Dir').inputValue(), '%batch_name%/sub');
  assert.equal(await named(dialog, 'password').inputValue(), '');
  assert.deepEqual(await connectionTest(page, dialog), ['Info', 'Conectado a: 127.0.0.1']);
  await closeWith(page, dialog, 'ftp_cancel');

  await named(page, 'module_export').click();
  const report = dialogWithTitle(page, 'Informe de salida');
  await report.waitFor();
  const text = await report.locator('textarea').inputValue();
  assert.match(text, new RegExp(`Document 1 sent as /${AREA}/F3/sub/doc.png`));
  assert.match(text, new RegExp(`Document 2 sent as /${AREA}/F3/sub/doc_2.png`));
  assert.match(text, /2 documents delivered/);
  // The e-invoice converter of the chain makes nothing, so the export is an error.
  assert.match(text, /E-invoice conversion is not available/);
  await report.locator('.modal-footer button').first().click();
  await report.waitFor({ state: 'detached' });
  assert.deepEqual(filesBelow(path.join(FTP.root, AREA)).map((f) => path.relative(FTP.root, f)).sort(),
    [`${AREA}/F3/sub/doc.png`, `${AREA}/F3/sub/doc_2.png`]);
  await assertPasswordNowhere(page);
  await page.context().close();
});

test('the e-invoice dialog edits the name, source and filter; Cancel stores nothing', async () => {
  const page = await openOutput('F4');
  let dialog = await configure(page, 'Facturae', 'Facturae');
  assert.equal(await named(dialog, 'name').inputValue(), 'Facturae');
  assert.equal(await named(dialog, 'name').isEditable(), true);
  // Its own name and the nameless converter are not offered.
  assert.deepEqual(await options(dialog, 'source'), ['PDF']);
  assert.deepEqual(await options(dialog, 'source_filters'), ['docstatus=any', 'docstatus=error', 'docstatus=validated']);
  assert.deepEqual((await dialog.locator('.modal-footer button').allTextContents()).map((t) => t.trim()),
    ['Aceptar', 'Cancelar']);
  await checkSizes(page, 'jobs-output-facturae', {
    title: dialog.locator('.modal-header'),
    name: named(dialog, 'name'),
    footer: dialog.locator('.modal-footer'),
  });
  await page.setViewportSize({ width: 1280, height: 720 });
  const before = configText();
  await named(dialog, 'name').fill('Otro nombre');
  await closeWith(page, dialog, 'facturae_cancel');
  assert.equal(configText(), before);

  dialog = await configure(page, 'Facturae', 'Facturae');
  await named(dialog, 'name').fill('Factura electrónica');
  await named(dialog, 'source_filters').selectOption('docstatus=error');
  await closeWith(page, dialog, 'facturae_ok');
  await until(() => parameters('converters', 'Facturae').name, 'Factura electrónica');
  const saved = parameters('converters', 'Facturae');
  assert.deepEqual([saved.name, saved.source, saved.sourcefilters], ['Factura electrónica', 'PDF', 'docstatus=error']);
  // The instance name that keys the job's list stays.
  dialog = await configure(page, 'Facturae', 'Facturae');
  assert.equal(await named(dialog, 'name').inputValue(), 'Factura electrónica');
  await closeWith(page, dialog, 'facturae_cancel');
  await page.context().close();
});
