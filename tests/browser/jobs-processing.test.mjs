// The processing options page of a job: the twelve step blocks and the processing options
// text rebuilt from them at each click (unknown codes gone, step order kept) with the
// type-detection flag; the type-detection options with the master key, the lists of codes and
// of states; the post-processing exclusions enabled by their main box; the mail switch, a job
// parameter that leaves the job file alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, testData, useProgram } from './qmv-helpers.mjs';
import { checkSizes, choose, expand, openJobs, tree, until, jobConfigText, jobMember } from './jobs-helpers.mjs';

const data = makeDataFolder();
const ids = {};
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    for (const [name, mode] of [['Maestra', 'masterkey'], ['Pasos', 'linked'], ['Raro', 'odd']])
      ids[name] = testData(data, 'job', name, '', mode).split('@')[1];
  },
});

const STEPS = [
  ['CROP', 'Crop images to remove border'],
  ['DESKEW', 'Deskew images to correct orientation.'],
  ['IMGPREPRO', 'Image pre-processing.'],
  ['OCR', 'Full page OCR.'],
  ['LANG_DETECT', 'Detección de idioma.'],
  ['PRETRIGGERS', 'OCR Triggers.'],
  ['PATTERNBTREAD', 'Ejecutar Zaredor-Udus antes del tipo.'],
  ['TYPESPLIT', 'Dividir documentos buscando tipos de documentos conocidos.'],
  ['TYPEDETECT', 'IDR - Document Type Detection.'],
  ['FIELDREAD', 'Leer campos'],
  ['PATTERNREAD', 'Buscar etiquetas inteligentes'],
  ['XGRIDREAD', 'Leer tablas'],
];

const TYPE_OPTIONS = ['job_documentLearnTypeActive', 'job_documentTypePageLevel', 'masterkey_active',
  'job_documentTypeMASTERKEYMODE', 'job_documentTypeAlwaysCreateTypeForMasterKey',
  'job_documentTypeLinkToExistingOne', 'job_types_analysis', 'job_types_confidence',
  'job_set_tomanualindex_after_typedetect', 'job_types_onnewtype_status', 'job_masterkey_onnotdetected'];

const configText = (job) => jobConfigText(data, job);
const member = (job, name) => jobMember(data, job, name);

function settings(job, prefix) {
  return query(data, "SELECT Description FROM qmv_user_activity WHERE activity = 'JobSettingsChanged' " +
    `AND to_obj_id = '${ids[job]}' AND code = 1 AND to_obj_type = 'job' AND Description LIKE '${prefix}%' ORDER BY id`)
    .map((row) => row[0]);
}

async function openProc(job) {
  const page = await openJobs(run);
  await tree(page).waitFor();
  await expand(page, job);
  await choose(page, job, 'Opciones de proceso');
  return page;
}

function box(page, name) {
  return named(page, name).locator('input');
}

async function ticks(page, names) {
  const states = [];
  for (const name of names) states.push(await box(page, name).isChecked());
  return states;
}

async function shown(page, name) {
  return named(page, name).evaluate((select) => (select.selectedIndex < 0 ? '' : select.options[select.selectedIndex].text));
}

test('the page shows the steps, the type-detection options with the master key and the defaults', async () => {
  const before = configText('Maestra');
  const page = await openProc('Maestra');
  assert.equal((await named(page, 'jobcfg_proc').locator('h4').textContent()).trim(), 'Document processing options.');
  for (const [code, caption] of STEPS)
    assert.equal((await named(page, `step_${code}`).textContent()).trim(), caption, code);
  assert.deepEqual(await ticks(page, STEPS.map(([code]) => `step_${code}`)),
    STEPS.map(([code]) => code === 'OCR' || code === 'TYPEDETECT'));
  // The options follow the type-detection box in their order.
  const order = await named(page, 'jobcfg_proc').locator('[data-name]').evaluateAll((nodes) =>
    nodes.map((node) => node.getAttribute('data-name')));
  const at = order.indexOf('step_TYPEDETECT');
  assert.deepEqual(order.slice(at + 1, at + 1 + TYPE_OPTIONS.length), TYPE_OPTIONS);
  assert.equal((await named(page, 'masterkey_active').textContent()).trim(), 'Clave maestra activa: Clave proveedor');
  assert.equal(await box(page, 'masterkey_active').isChecked(), true);
  assert.equal(await box(page, 'masterkey_active').isDisabled(), true);
  assert.equal((await named(page, 'task_Ocr_Options_PDFComplete').textContent()).trim(),
    'Completar PDF texto con OCR activo');
  assert.deepEqual(await named(page, 'job_types_analysis').locator('option').allTextContents(), ['Fast', 'Balance', 'Precise']);
  assert.deepEqual(await named(page, 'job_types_confidence').locator('option').allTextContents(),
    ['Auto', 'Medium level', 'High level']);
  assert.equal(await shown(page, 'job_types_analysis'), 'Balance');
  assert.equal(await shown(page, 'job_types_confidence'), 'Medium level');
  assert.equal(await shown(page, 'job_types_onnewtype_status'), 'toconfigure');
  assert.equal(await shown(page, 'job_masterkey_onnotdetected'), 'manual_index');
  // The defaults of the states stay in the job in memory: building saves nothing.
  assert.equal(configText('Maestra'), before);
  await checkSizes(page, 'jobs-processing-page', {
    tree: tree(page),
    crop: named(page, 'step_CROP'),
    ocr: named(page, 'step_OCR'),
    pdf: named(page, 'task_Ocr_Options_PDFComplete'),
  });
  // The state defaults are saved with the job's next save.
  await box(page, 'job_event_trace_active').click();
  assert.equal(await until(() => member('Maestra', 'job_event_trace_active'), '1'), '1');
  assert.equal(member('Maestra', 'job_types_onnewtype_status'), 'toconfigure');
  assert.equal(member('Maestra', 'job_masterkey_onnotdetected'), 'manual_index');
  assert.deepEqual(settings('Maestra', 'job_event_trace_active'), ['job_event_trace_active set to 1']);
  await page.context().close();
});

test('each step click rebuilds the text in step order with the type-detection flag', async () => {
  const page = await openProc('Pasos');
  assert.deepEqual(await ticks(page, STEPS.map(([code]) => `step_${code}`)), STEPS.map(() => false));
  assert.equal(await named(page, 'masterkey_active').count(), 0, 'no master key, no line');
  const clicks = [
    ['CROP', 'CROP', '0'],
    ['XGRIDREAD', 'CROP;XGRIDREAD', '0'],
    ['TYPEDETECT', 'CROP;TYPEDETECT;XGRIDREAD', '1'],
    ['CROP', 'TYPEDETECT;XGRIDREAD', '1'],
    ['TYPEDETECT', 'XGRIDREAD', '0'],
    ['XGRIDREAD', '', '0'],
  ];
  for (const [at, [code, text, flag]] of clicks.entries()) {
    await box(page, `step_${code}`).click();
    assert.equal(await until(() => settings('Pasos', 'processing options').length, at + 1), at + 1, code);
    assert.equal(member('Pasos', 'processing_steps'), text, code);
    assert.equal(member('Pasos', 'type_detection_active'), flag, code);
  }
  assert.deepEqual(settings('Pasos', 'processing options'), clicks.map(([, text]) => `processing options set to ${text}`));
  await page.context().close();
});

test('odd stored values: unknown codes go at the first click, codes outside the lists stay until chosen', async () => {
  const page = await openProc('Raro');
  assert.deepEqual(await ticks(page, STEPS.map(([code]) => `step_${code}`)),
    STEPS.map(([code]) => code === 'CROP' || code === 'XGRIDREAD'));
  assert.equal(await shown(page, 'job_types_analysis'), 'Fast');
  assert.equal(await shown(page, 'job_types_confidence'), 'Auto');
  await box(page, 'step_DESKEW').click();
  assert.equal(await until(() => member('Raro', 'processing_steps'), 'CROP;DESKEW;XGRIDREAD'), 'CROP;DESKEW;XGRIDREAD');
  assert.equal(member('Raro', 'job_types_analysis'), '7', 'shown as Fast, kept as stored');
  assert.equal(member('Raro', 'job_types_confidence'), '5');

  await named(page, 'job_types_analysis').selectOption({ label: 'Balance' });
  assert.equal(await until(() => member('Raro', 'job_types_analysis'), '2'), '2');
  await named(page, 'job_types_confidence').selectOption({ label: 'High level' });
  assert.equal(await until(() => member('Raro', 'job_types_confidence'), '1002'), '1002');
  await named(page, 'job_types_analysis').selectOption({ label: 'Precise' });
  assert.equal(await until(() => member('Raro', 'job_types_analysis'), '1'), '1');
  assert.deepEqual(settings('Raro', 'job_types_'), ['job_types_analysis set to Balance',
    'job_types_confidence set to High level', 'job_types_analysis set to Precise']);
  await named(page, 'job_types_onnewtype_status').selectOption({ label: 'configured' });
  assert.equal(await until(() => member('Raro', 'job_types_onnewtype_status'), 'configured'), 'configured');

  const switches = [['task_Ocr_Options_PDFComplete', 'task_Ocr_Options_PDFComplete'],
    ['job_documentLearnTypeActive', 'learn_new_types'], ['job_documentTypePageLevel', 'page_level_type_detection'],
    ['job_set_tomanualindex_after_typedetect', 'job_set_tomanualindex_after_typedetect'],
    ['post_class_RESETFIELDS', 'post_class_RESETFIELDS']];
  for (const [key, stored] of switches) {
    await box(page, key).click();
    assert.equal(await until(() => member('Raro', stored), '1'), '1', key);
    await box(page, key).click();
    assert.equal(await until(() => member('Raro', stored), '0'), '0', key);
    // The activity row follows the job file's write.
    await until(() => settings('Raro', `${key} `).length, 2);
    assert.deepEqual(settings('Raro', `${key} `), [`${key} set to 1`, `${key} set to 0`]);
  }
  await page.context().close();
});

test('the post-processing exclusions follow their main box; the mail switch leaves the job file alone', async () => {
  const page = await openProc('Raro');
  const subs = ['POSTPROC_SETASINDEX_OMIT_USER_BATCHES', 'POSTPROC_SETASINDEX_OMIT_NOT_CONFIGURED'];
  assert.equal(await box(page, 'POSTPROC_SETASINDEX').isChecked(), false);
  for (const sub of subs) {
    assert.equal(await box(page, sub).isChecked(), true, sub);
    assert.equal(await box(page, sub).isDisabled(), true, sub);
  }
  await box(page, 'POSTPROC_SETASINDEX').click();
  assert.equal(await until(() => member('Raro', 'postproc_setasindex'), '1'), '1');
  for (const sub of subs) await named(page, sub).locator('input:enabled').waitFor();
  await box(page, subs[0]).click();
  assert.equal(await until(() => member('Raro', 'postproc_setasindex_omit_user_batches'), '0'), '0');
  await box(page, 'POSTPROC_SETASINDEX').click();
  assert.equal(await until(() => member('Raro', 'postproc_setasindex'), '0'), '0');
  for (const sub of subs) await named(page, sub).locator('input:disabled').waitFor();
  assert.equal(member('Raro', 'postproc_setasindex_omit_not_configured'), '1', 'a disabled exclusion keeps its value');
  assert.deepEqual(settings('Raro', 'POSTPROC'), ['POSTPROC_SETASINDEX set to 1',
    'POSTPROC_SETASINDEX_OMIT_USER_BATCHES set to 0', 'POSTPROC_SETASINDEX set to 0']);

  const mail = () => query(data, "SELECT value FROM qmv_job_params WHERE property = 'OnBatchProcessed_RecipientsActive' " +
    `AND id_job = '${ids.Raro}'`)[0]?.[0];
  assert.equal(await box(page, 'OnBatchProcessed_RecipientsActive').isChecked(), true);
  const file = configText('Raro');
  await box(page, 'OnBatchProcessed_RecipientsActive').click();
  assert.equal(await until(mail, '0'), '0');
  await box(page, 'OnBatchProcessed_RecipientsActive').click();
  assert.equal(await until(mail, '1'), '1');
  assert.deepEqual(settings('Raro', 'OnBatchProcessed'), ['OnBatchProcessed_RecipientsActive set to 0',
    'OnBatchProcessed_RecipientsActive set to 1']);
  assert.equal(configText('Raro'), file, 'the job object is not saved');
  await box(page, 'job_event_trace_active').scrollIntoViewIfNeeded();
  await saveScreenshot(page, 'jobs-processing-after');
  await page.context().close();
});
