// The input page of a job ("Entrada"): web upload and batch naming, document separation,
// blank-page detection, the PDF import options, the hot-folder service and the mail accounts,
// each section with its defaults; every change stored at once with its entry, the settings of
// the job object read back through the core.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, testData, useProgram } from './qmv-helpers.mjs';
import { checkSizes, choose, dialogWithTitle, expand, jobParams, jobSettingEntries, openJobs, tree, until }
  from './jobs-helpers.mjs';

const data = makeDataFolder();
const ids = {};
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    for (const [name, mode] of [['Alta', 'linked'], ['Valores', 'input'], ['Ajeno', 'linked'], ['Vacio', 'linked']])
      ids[name] = testData(data, 'job', name, '', mode).split('@')[1];
    testData(data, 'imap', 'cuenta <1>', 'Alta', 'buzon1');
    testData(data, 'imap', 'cuenta_off', 'Alta', 'offbox');
    testData(data, 'imap', 'ajena', 'Ajeno', 'buzon1');
    query(data, "INSERT INTO qmv_params (property, value) VALUES ('qmv_input_root', '/srv/entrada') " +
      'ON CONFLICT (property) DO UPDATE SET value = excluded.value');
  },
});

const params = (job) => jobParams(data, ids[job]);
const entries = (job) => jobSettingEntries(data, ids[job]);

// The job's input members as the core reads them from its file.
function members(job) {
  const lines = testData(data, 'members', job).split('\n');
  const result = { modules: [] };
  for (const line of lines) {
    const at = line.indexOf('=');
    const [key, value] = [line.slice(0, at), line.slice(at + 1)];
    if (key === 'module') result.modules.push(value);
    else result[key] = value;
  }
  return result;
}

async function openInput(job) {
  const page = await openJobs(run);
  await tree(page).waitFor();
  await expand(page, job);
  await choose(page, job, 'Entrada');
  await named(page, 'jobcfg_input').waitFor();
  return page;
}

function box(page, key) {
  return named(page, key).locator('input');
}

async function openGroup(page, name) {
  await named(page, name).locator('.webui-panel-toggle').click();
  await named(page, name).locator('.card-body').first().waitFor({ state: 'visible' });
}

// Types into a field and leaves it, which commits the change.
async function commit(page, key, text) {
  const field = named(page, key);
  await field.fill(text);
  await field.press('Tab');
}

// Whether the field carries the invalid mark (red).
async function invalid(page, key) {
  return named(page, key).evaluate((element) => element.matches('.is-invalid'));
}

async function refused(page, text) {
  const notice = dialogWithTitle(page, 'Error');
  await notice.getByText(`El valor '${text}' no es válido`).waitFor();
  await notice.locator('button').click();
  await notice.waitFor({ state: 'detached' });
}

// Control, and what a job with nothing stored shows: a switch's state or a field's text.
const UPLOAD_DEFAULTS = [
  ['input_allow_create_batches', true],
  ['input_force_entity_batches', false],
  ['input_allow_set_batches_name', false],
  ['input_allow_set_batches_name_regexp', '^[_-]*[A-Z0-9][A-Z0-9 _-]*$'],
  ['input_allow_set_batches_name_help', 'Mayúsculas, números, espacios o guión bajo'],
  ['input_allow_add_to_batches', true],
  ['input_allow_upload_pdf_files', true],
  ['input_allow_upload_raster_files', true],
  ['input_max_upload_size', '2048'],
  ['leBatchNames', ''],
  ['split_user_override', true],
  ['split_manual', false],
  ['split_num_pages_active', false],
  ['split_num_pages', '0'],
  ['split_patchcodeI', false],
  ['split_each_file_active', false],
  ['job_blankPageDetection', false],
  ['job_force_pdf_import_opts/force_options', true],
  ['extract_auto', true],
  ['extract_img', false],
  ['cv_to_img', false],
  ['job_force_pdf_import_opts/extract_text', true],
  ['job_force_pdf_import_opts/extract_text_omit_images', true],
  ['job_force_pdf_import_opts/orientate_auto', false],
  ['job_force_pdf_import_opts/save_original_pdf_page', false],
  ['job_force_pdf_import_opts/save_original_pdf_document', false],
  ['job_force_pdf_import_opts/pages', '1-'],
  ['hotfolder_activate', false],
  ['hotfolder_removesubdirs', true],
  ['hotfolder_opt_dirname', false],
  ['hotfolder_opt_entitydirname', false],
  ['hotfolder_opt_usernametobatch', false],
  ['hotfolder_opt_sendmail', false],
  ['hotfolder_opt_regexp', ''],
  ['hotfolder_opt_scanfrequency', '1'],
  ['hotfolder_opt_deadtime', '0'],
  ['hotfolder_opt_batch_base_name', '_%job_batch_counter%'],
  ['hotfolder_opt_batchmaxfiles', '-1'],
  ['hotfolder_opt_createdocforeachfile', true],
  ['hotfolder_opt_import_attachments', false],
  ['hotfolder_Pages', '1-'],
  ['hotfolder_ExtractText', true],
  ['hotfolder_ExtractTextOmitInImages', true],
  ['hotfolder_OrientateAuto', false],
  ['hotfolder_SaveOriginalPDF_Page', true],
  ['hotfolder_SaveOriginalPDF_Document', false],
  ['hotfolder_basedir', false],
  ['hotfolder_batchesdir', false],
  ['hotfolder_usersdir', false],
  ['hotfolder_entitiesdir', false],
  ['imap_demo_mode', false],
];

async function shown(page, key, expected) {
  if (typeof expected === 'boolean') return box(page, key).isChecked();
  return named(page, key).inputValue();
}

async function selected(page, key) {
  return named(page, key).evaluate((select) => select.options[select.selectedIndex].text);
}

test('a job with nothing stored shows the six sections with their defaults', async () => {
  const page = await openInput('Vacio');
  const content = named(page, 'jobcfg_input');
  assert.deepEqual((await content.locator('h4').allTextContents()).map((t) => t.trim()), ['Opciones altas Web.',
    'Separación de documentos.', 'Detección de página en blanco', 'Configuración Importación PDF.',
    'Servicios de entrada.']);
  for (const group of ['blank_page_group', 'pdf_options_group', 'hotfolder_group', 'imap_group'])
    assert.equal(await named(page, group).locator('.card-body').isVisible().catch(() => false), false, group);
  await checkSizes(page, 'jobs-input-page', {
    tree: tree(page),
    create: named(page, 'input_allow_create_batches'),
    name: named(page, 'leBatchNames'),
    size: named(page, 'input_max_upload_size'),
  });
  await page.setViewportSize({ width: 1280, height: 720 });
  for (const group of ['pdf_options_group', 'hotfolder_group', 'imap_group']) await openGroup(page, group);
  for (const [key, expected] of UPLOAD_DEFAULTS) assert.equal(await shown(page, key, expected), expected, key);
  for (const key of ['input_allow_upload_pdf_files', 'input_allow_upload_raster_files'])
    assert.equal(await box(page, key).isEnabled(), false, key);
  assert.equal(await selected(page, 'split_patchcode_type'), 'Patch 1');
  assert.equal(await selected(page, 'job_force_pdf_import_opts/resolution'), '300');
  assert.equal(await selected(page, 'job_force_pdf_import_opts/color'), 'Color');
  assert.equal(await selected(page, 'hotfolder_opt_imageextraction'), 'Detectar automáticamente');
  assert.equal(await selected(page, 'hotfolder_opt_pdf_res'), '300');
  assert.equal(await selected(page, 'hotfolder_opt_pdf_color'), 'Color');
  // The folders the input server watches for the job: its name, "@" and its id.
  assert.equal((await named(page, 'hotfolder_basedir').textContent()).trim(),
    `Entrada base: /srv/entrada/Vacio@${ids.Vacio}/Base`);
  assert.equal((await named(page, 'hotfolder_usersdir').textContent()).trim(),
    `Entrada base (usuarios): /srv/entrada/Vacio@${ids.Vacio}/Users/username`);
  assert.equal(await named(page, 'imap_accounts').locator('tr').count(), 1, 'the header row alone');
  assert.deepEqual((await named(page, 'imap_accounts').locator('tr').first().locator('th, td').allTextContents())
    .map((t) => t.trim()), ['Nombre', 'Servidor IMAP', 'Activa', 'Mail', 'Acciones']);
  await named(page, 'extract_img').evaluate((e) => e.scrollIntoView());
  await checkSizes(page, 'jobs-input-pdf', {
    choice: named(page, 'extract_img'),
    resolution: named(page, 'job_force_pdf_import_opts/resolution'),
    pages: named(page, 'job_force_pdf_import_opts/pages'),
  });
  await page.setViewportSize({ width: 1280, height: 720 });
  await named(page, 'hotfolder_opt_batch_base_name').evaluate((e) => e.scrollIntoView());
  await checkSizes(page, 'jobs-input-hotfolder', {
    name: named(page, 'hotfolder_opt_batch_base_name'),
    files: named(page, 'hotfolder_opt_batchmaxfiles'),
  });
  assert.deepEqual(params('Vacio'), {}, 'building stores nothing');
  await page.context().close();
});

test('stored values show by their rules', async () => {
  const page = await openInput('Valores');
  for (const group of ['pdf_options_group', 'hotfolder_group']) await openGroup(page, group);
  const cases = [
    ['input_allow_create_batches', true, '"01" reads as 1'],
    ['split_user_override', false, 'only exactly "1"'],
    ['split_num_pages_active', true, 'every n pages'],
    ['split_num_pages', '7', 'n'],
    ['leBatchNames', 'Lote_%job_batch_counter%', 'the base name for new batches'],
    ['cv_to_img', true, 'a mode that is none of the others'],
    ['job_force_pdf_import_opts/save_original_pdf_page', true, 'the older key "1"'],
    ['hotfolder_SaveOriginalPDF_Page', false, 'the older key "0"'],
  ];
  for (const [key, expected, why] of cases) assert.equal(await shown(page, key, expected), expected, why);
  assert.equal(await selected(page, 'hotfolder_opt_imageextraction'), 'Extraer imágenes');
  assert.equal(await named(page, 'job_force_pdf_import_opts/resolution').isEnabled(), true);

  await box(page, 'hotfolder_SaveOriginalPDF_Page').click();
  assert.equal(await until(() => params('Valores').hotfolder_SaveOriginalPDF_Page, '1'), '1');
  assert.equal(params('Valores').hotfolder_SaveOriginalPDF, '0', 'the older key is never written');
  await named(page, 'hotfolder_opt_imageextraction').selectOption({ label: 'Detectar automáticamente' });
  assert.equal(await until(() => params('Valores').hotfolder_opt_imageextraction, 'auto'), 'auto');
  await named(page, 'hotfolder_opt_imageextraction').selectOption({ label: 'Convertir a imagen' });
  assert.equal(await until(() => params('Valores').hotfolder_opt_imageextraction, 'convert'), 'convert');
  await commit(page, 'hotfolder_opt_batchmaxfiles', '-5');
  assert.equal(await until(() => params('Valores').hotfolder_opt_batchmaxfiles, '-5'), '-5', 'stored as typed');
  assert.deepEqual(entries('Valores'), ['hotfolder_SaveOriginalPDF_Page set to 1',
    'hotfolder_opt_imageextraction set to auto', 'hotfolder_opt_imageextraction set to convert',
    'hotfolder_opt_batchmaxfiles set to -5']);
  await page.context().close();
});

test('web upload switches and fields store their own key; the batch name saves the job', async () => {
  const page = await openInput('Alta');
  await box(page, 'input_allow_add_to_batches').click();
  assert.equal(await until(() => params('Alta').input_allow_add_to_batches, '0'), '0');
  assert.deepEqual(params('Alta'), { input_allow_add_to_batches: '0' });
  await box(page, 'input_force_entity_batches').click();
  assert.equal(await until(() => params('Alta').input_force_entity_batches, '1'), '1');
  await commit(page, 'input_allow_set_batches_name_regexp', '^[0-9]+$');
  assert.equal(await until(() => params('Alta').input_allow_set_batches_name_regexp, '^[0-9]+$'), '^[0-9]+$');
  await commit(page, 'input_max_upload_size', '4096');
  assert.equal(await until(() => params('Alta').input_max_upload_size, '4096'), '4096');
  // A size out of range is refused, not stored.
  await commit(page, 'input_max_upload_size', '-7');
  await refused(page, '-7');
  assert.equal(await named(page, 'input_max_upload_size').inputValue(), '4096');
  assert.equal(params('Alta').input_max_upload_size, '4096');

  // A click into the batch-name field stores nothing; a committed change stores the name.
  const before = entries('Alta').length;
  await named(page, 'leBatchNames').click();
  await named(page, 'input_max_upload_size').click();
  assert.equal(entries('Alta').length, before);
  await commit(page, 'leBatchNames', 'Entrada_%job_batch_counter%');
  assert.equal(await until(() => members('Alta').batch_basename, 'Entrada_%job_batch_counter%'),
    'Entrada_%job_batch_counter%');

  await named(page, 'leBatchNames_ValW').click();
  const variables = dialogWithTitle(page, 'Nombre del lote');
  await variables.waitFor();
  await variables.getByRole('button', { name: 'Cerrar' }).click();
  await variables.waitFor({ state: 'detached' });
  assert.deepEqual(entries('Alta'), ['input_allow_add_to_batches set to 0', 'input_force_entity_batches set to 1',
    'input_allow_set_batches_name_regexp set to ^[0-9]+$', 'input_max_upload_size set to 4096',
    'BatcgName set to Entrada_%job_batch_counter%']);
  await page.context().close();
});

test('the separation modes act as one choice saved in the job', async () => {
  const page = await openInput('Alta');
  const start = entries('Alta').length;
  const modes = async () => [await box(page, 'split_manual').isChecked(),
    await box(page, 'split_num_pages_active').isChecked(), await box(page, 'split_patchcodeI').isChecked()];

  await box(page, 'split_manual').click();
  assert.equal(await until(() => members('Alta').manual, '1'), '1');
  await box(page, 'split_manual').click();
  await until(() => entries('Alta').length, start + 2);
  await page.waitForFunction(() => document.querySelector('[data-name="split_manual"] input').checked);
  assert.deepEqual(await modes(), [true, false, false], 'clicking the mode that is on keeps it on');
  assert.equal(members('Alta').manual, '1');

  // Without a count the job cannot separate every n pages: ticking it is refused, the field marked.
  await box(page, 'split_num_pages_active').click();
  await refused(page, '0');
  assert.deepEqual(await modes(), [true, false, false], 'the modes stay as they were');
  assert.equal(members('Alta').every_n_pages, '0');
  assert.ok(await invalid(page, 'split_num_pages'), 'the count is marked');

  await commit(page, 'split_num_pages', '12');
  assert.equal(await until(() => members('Alta').num_pages, '12'), '12');
  await page.waitForFunction(() => !document.querySelector('[data-name="split_num_pages"]').matches('.is-invalid'));
  await page.waitForFunction(() => !document.querySelector('[data-name="split_manual"] input').checked);
  assert.deepEqual(await modes(), [false, true, false]);
  for (const text of ['abc', '0', '10000']) {
    await commit(page, 'split_num_pages', text);
    await refused(page, text);
    assert.equal(await named(page, 'split_num_pages').inputValue(), '12', text);
    assert.equal(await invalid(page, 'split_num_pages'), false, `the count put back is valid after ${text}`);
  }
  assert.equal(members('Alta').num_pages, '12');

  await named(page, 'split_patchcode_type').selectOption({ label: 'Patch T' });
  assert.equal(await until(() => members('Alta').patch_type, '4'), '4');
  await box(page, 'split_patchcodeI').click();
  assert.equal(await until(() => members('Alta').patch_code, '1'), '1');
  await page.waitForFunction(() => !document.querySelector('[data-name="split_num_pages_active"] input').checked);
  assert.deepEqual(await modes(), [false, false, true]);
  assert.equal(await selected(page, 'split_patchcode_type'), 'Patch 1', 'the list shows the kind stored');
  await box(page, 'split_each_file_active').click();
  assert.equal(await until(() => members('Alta').each_file, '1'), '1');
  const kept = members('Alta');
  assert.deepEqual([kept.manual, kept.every_n_pages, kept.patch_code, kept.patch_type, kept.further],
    ['0', '0', '1', '0', '0']);
  assert.deepEqual(entries('Alta').slice(start), ['batch manual split set', 'batch manual split set',
    'batch num pages split set', 'Patch code changed to Patch T', 'split_batch_pages_PatchCode_TypeI split set',
    'split_batch_pages_each_file_active split set']);
  await page.context().close();
});

test('blank-page detection adds its module with the default configuration, then turns it off', async () => {
  const page = await openInput('Ajeno');
  await box(page, 'job_blankPageDetection').click();
  const defaults = '<?xml version="1.0"?><Varn_blankpage><min_bw_size>5001</min_bw_size>' +
    '<min_gray_size>15000</min_gray_size><min_color_size>18000</min_color_size><min_bw_content>0</min_bw_content>' +
    '<min_gray_content>0</min_gray_content><min_color_content>0</min_color_content><ask_user>0</ask_user>' +
    '<delete_page>0</delete_page><mark_page>0</mark_page><action>newdoc_next</action></Varn_blankpage>';
  const on = `Varn_blankpage.VarnBlankPage true ${defaults}`;
  assert.deepEqual(await until(() => members('Ajeno').modules[0], on), on);
  assert.equal(members('Ajeno').new_module_config, defaults);
  await box(page, 'job_blankPageDetection').click();
  const off = `Varn_blankpage.VarnBlankPage false ${defaults}`;
  assert.equal(await until(() => members('Ajeno').modules[0], off), off);
  assert.equal(members('Ajeno').modules.length, 1);
  assert.deepEqual(entries('Ajeno'), ['job_blankPageDetection set to 1', 'job_blankPageDetection set to 0']);
  await page.context().close();
});

test('PDF choices switch the conversion box; only page lists are stored', async () => {
  const page = await openInput('Ajeno');
  await openGroup(page, 'pdf_options_group');
  const resolution = named(page, 'job_force_pdf_import_opts/resolution');
  const color = named(page, 'job_force_pdf_import_opts/color');
  const key = 'job_force_pdf_import_opts/extract_mode';
  for (const [choice, code, enabled] of [['extract_img', 'extract_img', false], ['cv_to_img', 'cv_to_img', true],
    ['extract_img', 'extract_img', false], ['extract_auto', 'extract_auto', true]]) {
    await box(page, choice).click();
    assert.equal(await until(() => params('Ajeno')[key], code), code);
    assert.equal(await resolution.isEnabled(), enabled, choice);
    assert.equal(await color.isEnabled(), enabled, choice);
    const on = [];
    for (const other of ['extract_auto', 'extract_img', 'cv_to_img']) on.push(await box(page, other).isChecked());
    assert.deepEqual(on, ['extract_auto', 'extract_img', 'cv_to_img'].map((c) => c === choice), choice);
  }
  await resolution.selectOption('600');
  assert.equal(await until(() => params('Ajeno')['job_force_pdf_import_opts/resolution'], '600'), '600');

  const pagesKey = 'job_force_pdf_import_opts/pages';
  for (const text of ['1,2,8', '1-', '-3']) {
    await commit(page, pagesKey, text);
    assert.equal(await until(() => params('Ajeno')[pagesKey], text), text);
  }
  for (const text of [',,', '']) {
    await commit(page, pagesKey, text);
    await refused(page, text);
    assert.equal(await named(page, pagesKey).inputValue(), '-3');
    assert.equal(await invalid(page, pagesKey), false, 'the list put back shows as valid');
  }
  assert.equal(params('Ajeno')[pagesKey], '-3');
  assert.deepEqual(entries('Ajeno').filter((e) => e.startsWith(pagesKey)),
    ['1,2,8', '1-', '-3'].map((t) => `${pagesKey} set to ${t}`));
  await page.context().close();
});

test('the mail section lists only the job\'s accounts and deletes one after Yes', async () => {
  const page = await openInput('Alta');
  await openGroup(page, 'imap_group');
  const table = named(page, 'imap_accounts');
  const rows = async () => {
    const texts = [];
    for (const row of await table.locator('tr').all()) texts.push((await row.locator('th, td').allTextContents())
      .map((t) => t.trim()));
    return texts.slice(1);
  };
  assert.deepEqual(await rows(), [['cuenta <1>', 'imap.example.test', 'Activa', 'buzon1', ''],
    ['cuenta_off', 'imap.example.test', 'Inactiva', 'offbox', '']]);
  const flag = table.locator('tr').nth(2).locator('input[type=checkbox]');
  assert.equal(await flag.isChecked(), false);
  assert.equal(await flag.isEnabled(), false);
  await named(page, 'imap_add').evaluate((e) => e.scrollIntoView());
  await checkSizes(page, 'jobs-input-mail', { table, add: named(page, 'imap_add'), rules: named(page, 'imap_rules') });
  await page.setViewportSize({ width: 1280, height: 720 });

  const before = entries('Alta');
  for (const answer of ['Cancelar', 'Sí']) {
    await table.locator('tr').nth(2).locator('[data-name="imap_delete"]').click();
    const question = dialogWithTitle(page, 'Acción');
    await question.getByText('¿Está seguro de eliminar la configuración: "cuenta_off"?').waitFor();
    await question.getByRole('button', { name: answer }).click();
    await question.waitFor({ state: 'detached' });
  }
  await table.locator('tr').nth(2).waitFor({ state: 'detached' });
  assert.deepEqual((await rows()).map((r) => r[0]), ['cuenta <1>']);
  assert.deepEqual(query(data, 'SELECT name FROM qmv_imap_cfgs ORDER BY name').map((r) => r[0]),
    ['ajena', 'cuenta <1>']);
  assert.deepEqual(entries('Alta').slice(before.length), ['imap cfg deleted: cuenta_off']);

  for (const [button, title, close] of [['imap_add', 'Añadir cuenta IMAP4', 'imap_cancel'],
    ['imap_rules', 'Reglas e-mail', 'mailrules_ok']]) {
    await named(page, button).click();
    const dialog = dialogWithTitle(page, title);
    await dialog.waitFor();
    await named(page, close).click();
    await dialog.waitFor({ state: 'detached' });
  }
  await table.locator('[data-name="imap_edit"]').click();
  const edit = dialogWithTitle(page, 'Editar cuenta IMAP4');
  await edit.waitFor();
  await named(page, 'imap_cancel').click();
  await edit.waitFor({ state: 'detached' });
  await box(page, 'imap_demo_mode').click();
  assert.equal(await until(() => params('Alta').imap_demo_mode, '1'), '1');
  assert.deepEqual(entries('Alta').slice(before.length), ['imap cfg deleted: cuenta_off', 'imap_demo_mode set to 1'],
    'a dialog that answers false writes nothing');
  await page.context().close();
});
