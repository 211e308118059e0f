// The output page of a job: the export options and task lists stored at each click; a batch
// picked from the job's batches shows the output chain as a tree (three levels, a module
// without its source left out, a second object of a name shown once); a batch that cannot be
// loaded; the link dialog's rows (format matching, exclusions, any cell chooses) and the
// names it gives; removing a converter with what hangs below it; the test export (the
// question above 20 documents, the refusal for errors, the report, the batch unchanged).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import path from 'node:path';
import { widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, useProgram } from './qmv-helpers.mjs';
import { checkSizes, choose, dialogWithTitle, expand, node, nodeTexts, openJobs, until, jobConfigText, jobMember, outputTestData } from './jobs-helpers.mjs';

const data = makeDataFolder();
const ids = {};

const outputData = (...args) => outputTestData(data, ...args);

const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    outputData('register');
    for (const job of ['Salida', 'Enlaces']) ids[job] = outputData('job', job).split('@')[1];
    outputData('batch', 'Salida', 'B20', '20', '0');
    outputData('batch', 'Salida', 'B21', '21', '0');
    outputData('batch', 'Salida', 'Errores', '2', '1');
    outputData('batch', 'Salida', 'Perdido', '1', '0');
    outputData('batch', 'Enlaces', 'L1', '1', '0');
    rmSync(path.join(data.env.VARN_DATA_DIR, 'batches', 'Salida', 'Perdido'), { recursive: true, force: true });
  },
});

const configText = (job) => jobConfigText(data, job);
const member = (job, name) => jobMember(data, job, name);

function moduleNames(job, list) {
  const block = configText(job).match(new RegExp(`<${list}>([\\s\\S]*?)</${list}>|<${list} />`));
  return block && block[1] ? [...block[1].matchAll(/name="([^"]*)"/g)].map((m) => m[1]) : [];
}

function settings(job) {
  return query(data, "SELECT Description FROM qmv_user_activity WHERE activity = 'JobSettingsChanged' " +
    `AND to_obj_id = '${ids[job]}' AND code = 1 AND to_obj_type = 'job' ORDER BY id`).map((row) => row[0]);
}

async function openOutput(job) {
  const page = await openJobs(run);
  await expand(page, job);
  await choose(page, job, 'Opciones de salida');
  return page;
}

async function pickBatch(page, name) {
  await named(page, 'output_batch').selectOption(name);
  if (name) await named(page, 'output_tree').locator('.webui-tree-node').first().waitFor();
}

function outputTree(page) {
  return named(page, 'output_tree');
}

async function select(page, text) {
  await node(outputTree(page), text).locator('[data-c="0"]').click({ force: true });
  await node(outputTree(page), text).and(page.locator('.table-active')).waitFor();
}

// The standard buttons as the session's language shows them.
const BUTTONS = { Ok: /^\s*(Ok|OK|Aceptar)\s*$/, Yes: /^\s*(Yes|Sí)\s*$/, No: /^\s*No\s*$/,
  Cancel: /^\s*(Cancel|Cancelar)\s*$/ };

async function answer(page, title, text, button) {
  const box = dialogWithTitle(page, title);
  await box.getByText(text, { exact: true }).waitFor();
  await box.locator('.modal-footer button', { hasText: BUTTONS[button] }).click();
  await box.waitFor({ state: 'detached' });
}

function box(page, name) {
  return named(page, name).locator('input[type=checkbox]');
}

test('the task boxes rewrite both lists in their one order at each click and log each change', async () => {
  const page = await openOutput('Salida');
  // Read with a substring test: the token inside a longer word ticks its box.
  assert.equal(await box(page, 'DELETEEXPORTEDDOCS').isChecked(), true);
  assert.equal(await box(page, 'EMPTYBATCH').isChecked(), false);
  const steps = [
    ['EMPTYBATCH', 'EMPTYBATCH;DELETEEXPORTEDDOCS', '', 'task_OnExportFinish_cfg/EMPTYBATCH set to 1'],
    ['EMPTYBATCH', 'DELETEEXPORTEDDOCS', '', 'task_OnExportFinish_cfg/EMPTYBATCH set to 0'],
    ['DELETEBATCH', 'DELETEEXPORTEDDOCS;DELETEBATCH', '', 'task_OnExportFinish_cfg/DELETEBATCH set to 1'],
    ['finish_script', 'EXE_UI_VBSCRIPT;DELETEEXPORTEDDOCS;DELETEBATCH', '',
      'task_OnExportFinish_cfg/EXEVBSCRIPT set to 1'],
    ['begin_script', 'EXE_UI_VBSCRIPT;DELETEEXPORTEDDOCS;DELETEBATCH', 'EXE_UI_VBSCRIPT',
      'task_OnExportBegin_cfg/EXEVBSCRIPT set to 1'],
    ['begin_script', 'EXE_UI_VBSCRIPT;DELETEEXPORTEDDOCS;DELETEBATCH', '', 'task_OnExportBegin_cfg/EXEVBSCRIPT set to 0'],
  ];
  for (const [name, finish, begin, logged] of steps) {
    const before = settings('Salida').length;
    await box(page, name).click();
    assert.equal(await until(() => settings('Salida').length, before + 1), before + 1);
    assert.equal(settings('Salida').at(-1), logged);
    assert.equal(member('Salida', 'task_OnExportFinish_cfg'), finish, `after ${name}`);
    assert.equal(member('Salida', 'task_OnExportBegin_cfg'), begin);
  }
  await box(page, 'batch_out_noclose_with_errors').click();
  assert.equal(await until(() => member('Salida', 'batch_out_noclose_with_errors'), '1'), '1');
  assert.equal(settings('Salida').at(-1), 'batch_out_noclose_with_errors set to 1');
  await box(page, 'batch_out_noclose_with_errors').click();
  assert.equal(await until(() => member('Salida', 'batch_out_noclose_with_errors'), '0'), '0');

  await named(page, 'finish_script_edit').click();
  await answer(page, 'Action', 'Not ready yet!!', 'Ok');
  await checkSizes(page, 'jobs-output-options', {
    errors: named(page, 'batch_out_noclose_with_errors'),
    finish: named(page, 'DELETEBATCH'),
    batch: named(page, 'output_batch'),
  });
  await page.context().close();
});

test('a picked batch shows the chain as a tree; one that cannot be loaded is told', async () => {
  const page = await openOutput('Salida');
  assert.deepEqual(await named(page, 'output_batch').locator('option').allTextContents(),
    ['', 'Perdido', 'Errores', 'B21', 'B20']);
  await named(page, 'output_batch').selectOption('Perdido');
  await answer(page, 'Atención', 'No se puede cargar el lote', 'Ok');
  assert.equal(await outputTree(page).isVisible(), false);

  await pickBatch(page, 'B20');
  await named(page, 'output_toolbar').waitFor();
  // Three levels below the root; "Huérfano" (no source converter) and the second "PDF" left out.
  assert.deepEqual(await nodeTexts(outputTree(page)), ['Documentos en el Lote B20', 'PDF', 'Texto', 'Carpeta']);
  const check = (text) => node(outputTree(page), text).locator('input[type=checkbox]').first();
  assert.equal(await check('Documentos en el Lote B20').isChecked(), true);
  assert.equal(await check('Documentos en el Lote B20').isDisabled(), true);
  assert.equal(await check('Texto').isChecked(), false, 'the job has "Texto" inactive');
  assert.equal(await check('Carpeta').isChecked(), true);
  // The boxes show the job's state, which nothing here changes: a click on a module's row
  // leaves them so, and they take no click of their own.
  await select(page, 'Carpeta');
  await select(page, 'Texto');
  assert.deepEqual([await check('Carpeta').isChecked(), await check('Texto').isChecked()], [true, false]);
  assert.equal(await check('Carpeta').isDisabled(), true);
  assert.ok(await node(outputTree(page), 'PDF').locator('img').first().getAttribute('src'));

  await select(page, 'Documentos en el Lote B20');
  await named(page, 'module_delete').click();
  await answer(page, 'Atención', 'El módulo de entrada de documentos desde Varnex no puede ser eliminado', 'Ok');
  await named(page, 'output_toolbar').scrollIntoViewIfNeeded();
  await checkSizes(page, 'jobs-output-tree', {
    toolbar: named(page, 'output_toolbar'),
    root: node(outputTree(page), 'Documentos en el Lote B20').locator('[data-c="0"]'),
  });

  // The empty entry frees the batch: the actions do nothing.
  await pickBatch(page, '');
  await named(page, 'module_delete').click();
  assert.equal(await page.locator('.modal').count(), 0);
  // The tree keeps its items; an item's check box sits on the line of its text.
  const middle = (b) => b.y + b.height / 2;
  const boxAt = await check('PDF').boundingBox();
  const textAt = await node(outputTree(page), 'PDF').locator('img').first().boundingBox();
  assert.ok(Math.abs(middle(boxAt) - middle(textAt)) < 6, `${JSON.stringify(boxAt)} ${JSON.stringify(textAt)}`);
  await page.context().close();
});

test('the link dialog offers matching converters and every output module; a link is named uniquely', async () => {
  const page = await openOutput('Enlaces');
  await pickBatch(page, 'L1');
  await select(page, 'PDF');
  await named(page, 'module_link').click();
  const dialog = dialogWithTitle(page, 'Link module');
  await dialog.getByText('Módulo Entrada:PDF').waitFor();
  await dialog.getByText('Formatos de salida:PDF,TIFF').waitFor();
  await dialog.getByText('Formatos de entrada:ScannedImageFormat').waitFor();
  const rows = named(page, 'link_table').locator('tr');
  assert.deepEqual(await rows.allTextContents(), ['MóduloTipoDescripción',
    'Conversor textoMódulo de conversiónVarnTest.ConvText.1', 'CarpetaMódulo de salidaVarnTest.OutFolder.1']);
  assert.equal(await rows.nth(1).locator('img').count(), 1);
  await checkSizes(page, 'jobs-output-link', { dialog: dialog.locator('.modal-content') });
  await named(page, 'link_close').click();
  await dialog.waitFor({ state: 'detached' });
  assert.deepEqual(moduleNames('Enlaces', 'outputs'), ['Carpeta', 'Huérfano', 'PDF']);

  // Each of the row's cells chooses it.
  for (const [cell, name] of [[2, 'PDF a Carpeta'], [0, 'PDF a Carpeta_'], [3, 'PDF a Carpeta__']]) {
    await select(page, 'PDF');
    await named(page, 'module_link').click();
    await dialog.waitFor();
    await rows.nth(2).locator('td').nth(cell).click();
    await dialog.waitFor({ state: 'detached' });
    await node(outputTree(page), name).waitFor();
  }
  assert.deepEqual(moduleNames('Enlaces', 'outputs'),
    ['Carpeta', 'Huérfano', 'PDF', 'PDF a Carpeta', 'PDF a Carpeta_', 'PDF a Carpeta__']);
  await select(page, 'PDF');
  await named(page, 'module_link').click();
  await rows.nth(1).locator('td').nth(1).click();
  await node(outputTree(page), 'PDF a Conversor texto').waitFor();
  assert.deepEqual(moduleNames('Enlaces', 'converters'), ['PDF', 'Texto', 'PDF a Conversor texto']);

  // Removing a converter takes everything below it first.
  await select(page, 'PDF');
  await named(page, 'module_delete').click();
  await answer(page, 'Atención', '¿Desea quitar el módulo PDF de la configuración?', 'No');
  assert.deepEqual(moduleNames('Enlaces', 'converters'), ['PDF', 'Texto', 'PDF a Conversor texto']);
  await named(page, 'module_delete').click();
  await answer(page, 'Atención', '¿Desea quitar el módulo PDF de la configuración?', 'Yes');
  await node(outputTree(page), 'Texto').waitFor({ state: 'detached' });
  assert.deepEqual(moduleNames('Enlaces', 'converters'), []);
  assert.deepEqual(moduleNames('Enlaces', 'outputs'), ['Huérfano', 'PDF']);
  // With its converter gone, the output module named "PDF" is no longer a second "PDF".
  assert.deepEqual(await nodeTexts(outputTree(page)), ['Documentos en el Lote L1', 'PDF']);
  await page.context().close();
});

test('a test export asks above 20 documents, is refused for errors, shows its report and leaves the batch', async () => {
  const page = await openOutput('Salida');
  await pickBatch(page, 'B20');
  await named(page, 'module_export').click();
  const report = dialogWithTitle(page, 'Informe de salida');
  await report.waitFor();
  const text = await report.locator('textarea').inputValue();
  assert.match(text, /20 documents in the batch/);
  // "Carpeta" hangs below the inactive "Texto" and "Huérfano" has no source: the chain fails,
  // so the finish tasks do not run.
  assert.match(text, /Its source "Nadie" is not in the output chain/);
  assert.match(text, /OnExportFinish: not run, the export did not succeed/);
  await checkSizes(page, 'jobs-output-report', { report: report.locator('.modal-content') });
  await report.locator('.modal-footer button').first().click();
  await report.waitFor({ state: 'detached' });
  assert.deepEqual(query(data, "SELECT status FROM qmv_batches_status WHERE batch_name = 'B20'"), [['created']]);

  await pickBatch(page, 'B21');
  await named(page, 'module_export').click();
  await answer(page, 'Atención', 'El lote tiene más de 20 documentos y puede tardar en exportarse, ¿Desea continuar?.',
    'Cancel');
  assert.equal(await report.count(), 0);

  await box(page, 'batch_out_noclose_with_errors').click();
  await until(() => member('Salida', 'batch_out_noclose_with_errors'), '1');
  await pickBatch(page, 'Errores');
  await named(page, 'module_export').click();
  await answer(page, 'Atención', 'No se puede exportar un lote con errores.', 'Ok');
  await page.context().close();
});
