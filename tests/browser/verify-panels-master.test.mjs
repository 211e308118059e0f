// The workspace's master-key panel on the fixture batch "Claves\MK001" (see
// programs/tests/masterkey_testdata.h): the key's settings rows, the recognition row, the
// linked types with their actions, linking through "Select type", creating a type, and the
// sections of the current field.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { WINDOW_SIZES, assertVisible, saveScreenshot, startBrowser } from './helpers.mjs';
import { makeDataFolder, query, startProgram } from './qmv-helpers.mjs';
import { named, until, verifyData, withOpenWorkspace } from './verify-workspace-helpers.mjs';

const data = makeDataFolder();
let server;
let browser;
let batchKey;
let jobId;

test.before(async () => {
  server = await startProgram(data);
  browser = await startBrowser();
  batchKey = verifyData(data, '--masterkeys', 'ana', 'Ana-pass-1', 'editor');
  verifyData(data, '--masterkeys', 'pedro', 'Pedro-pass-1', 'operator');
  jobId = query(data, "SELECT id_job FROM qmv_jobs WHERE job_basedir = 'Claves'")[0][0];
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  data.remove();
});

function typeId(name) {
  return query(data, `SELECT id_type FROM qmv_jobtypes WHERE id_job = '${jobId}' AND name = '${name}'`)[0][0];
}

// The stored value of a parameter of the key, or undefined without a row.
function param(key, name) {
  const rows = query(data, `SELECT value FROM varnsys_masterkey_params WHERE mkey = '${key}' AND name = '${name}'`);
  return rows.length ? rows[0][0] : undefined;
}

function links(key) {
  return query(data, `SELECT t.name FROM varnsys_masterkey_types k JOIN qmv_jobtypes t ON t.id_type = k.IDTYPE ` +
    `WHERE k.SVKEY = '${key}' ORDER BY k.Id`).map((row) => row[0]);
}

function withWorkspace(user, body) {
  return withOpenWorkspace(browser, server, data, user, batchKey, 'field_Proveedor', body);
}

// Shows the panel afresh (the document panel first, so that it is filled again), with the
// form's focus on `field` when given.
async function showPanel(page, field) {
  await named(page, 'qmk_btn_document').click();
  if (field) await named(page, field).click();
  await named(page, 'qmk_btn_master').click();
  const panel = named(page, 'qmk_master_table');
  await panel.waitFor();
  return panel;
}

// Moves `count` documents on (back when negative).
async function nextDocument(page, count = 1) {
  for (let i = 0; i < Math.abs(count); i += 1) {
    const before = await named(page, 'qmk_imagew_canvas').getAttribute('data-page');
    await named(page, count > 0 ? 'qmk_btn_next_doc' : 'qmk_btn_prev_doc').click();
    await page.waitForFunction((guid) => document.querySelector('[data-name="qmk_imagew_canvas"]')
      .getAttribute('data-page') !== guid, before);
  }
}

// Answers the message box that asks `text` (the next one may open at once).
async function answer(page, text, button) {
  const box = page.locator('.webui-dialog .modal-content:visible').filter({ hasText: text });
  await box.waitFor();
  await box.getByRole('button', { name: button }).click();
  await box.waitFor({ state: 'hidden' });
}

test('the panel shows the key, its settings, the recognition and the linked types; each setting writes and ' +
  'deletes its row', async () => withWorkspace('ana', async (page) => {
  const panel = await showPanel(page);
  assert.equal(Math.round((await panel.boundingBox()).width), 380);
  assert.equal(await named(page, 'qmk_master_key').innerHTML(), '<strong>P1</strong>');
  assert.match(await panel.textContent(), /Options/);
  assert.equal(await named(page, 'qmk_master_recognition').textContent(), 'Type set by a trigger');
  assert.equal(await named(page, 'qmk_mk_type_0').textContent(), 'Factura A (v:1, uses:3)');
  assert.equal(await named(page, 'qmk_mk_type_1').textContent(), 'Factura B (v:1, uses:1)');
  // The document's own type is the marked row, whose change button is off.
  assert.match(await panel.locator('tr.success').textContent(), /Factura A/);
  assert.ok(await named(page, 'qmk_mk_change_0').isDisabled());
  assert.equal(await named(page, 'qmk_mk_change_1').getAttribute('title'), 'Change to this document type');
  await named(page, 'qmk_mk_restore').waitFor();
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    const label = `at ${size.width}x${size.height}`;
    await assertVisible(named(page, 'qmk_master_panel'), `the master-key panel ${label}`);
    await saveScreenshot(page, 'master-panel');
    // What the user clicks is visible once scrolled to (the table scrolls in the side column).
    for (const name of ['qmk_master_capture_dateformat', 'qmk_mk_default_0', 'qmk_mk_create']) {
      await named(page, name).scrollIntoViewIfNeeded();
      await assertVisible(named(page, name), `${name} ${label}`);
    }
  }

  const cases = [
    { box: 'qmk_master_capture_dateformat', name: 'capture_dateformat', label: 'dd/MM/yyyy', stored: 'dd/MM/yyyy' },
    { box: 'qmk_master_capture_numberformat', name: 'capture_numberformat', label: ',', stored: ',' },
    { box: 'qmk_master_capture_negativeformat', name: 'capture_negativeformat', label: 'Número entre paréntesis (599)',
      stored: '3' },
    { box: 'qmk_master_Amounts_correction', name: 'Amounts_correction', label: 'false', stored: 'false' },
  ];
  for (const c of cases) {
    await named(page, c.box).selectOption({ label: c.label });
    assert.equal(await until(() => param('P1', c.name), c.stored), c.stored, c.name);
  }
  await named(page, 'qmk_master_force_manual_index').locator('input').check();
  assert.equal(await until(() => param('P1', 'force_manual_index'), 'true'), 'true');
  // Filled again, the rows show what is stored.
  await showPanel(page);
  for (const c of cases) {
    const shown = await named(page, c.box).evaluate((select) => select.options[select.selectedIndex].text);
    assert.equal(shown, c.label, c.name);
  }
  for (const c of cases) {
    await named(page, c.box).selectOption({ label: '<<default>>' });
    assert.equal(await until(() => param('P1', c.name), undefined), undefined, c.name);
  }
  await named(page, 'qmk_master_force_manual_index').locator('input').uncheck();
  assert.equal(await until(() => param('P1', 'force_manual_index'), undefined), undefined);
}));

test('a linked type\'s view and activity log open titled with its name', async () => withWorkspace('ana', async (page) => {
  await showPanel(page);
  await named(page, 'qmk_mk_view_0').click();
  const viewer = named(page, 'doctype_viewer').locator('.modal-content').first();
  await viewer.waitFor();
  assert.match(await viewer.textContent(), /Document type: Factura A/);
  await named(page, 'doctype_viewer_close').click();
  await viewer.waitFor({ state: 'hidden' });
  await named(page, 'qmk_mk_log_1').click();
  const log = named(page, 'object_log_dialog').locator('.modal-content').first();
  await log.waitFor();
  assert.match(await log.textContent(), /Document type: Factura B {2}- {2}Activity log/);
  await named(page, 'object_log_close').click();
  await log.waitFor({ state: 'hidden' });
}));

test('the recognition row for an unknown reason is empty; a document without key invites to choose one', async () => withWorkspace('ana', async (page) => {
  await nextDocument(page);
  await showPanel(page);
  assert.equal(await named(page, 'qmk_master_recognition').innerHTML(), '<strong></strong>');
  assert.equal(await named(page, 'qmk_mk_restore').count(), 0, 'no trigger type to restore');
  await nextDocument(page, 2);
  await showPanel(page);
  assert.equal(await named(page, 'qmk_master_key').textContent(), 'Select Proveedor');
  assert.equal(await named(page, 'qmk_master_recognition').count(), 0);
  assert.equal(await named(page, 'qmk_mk_type_0').count(), 0);
  assert.equal(await named(page, 'qmk_mk_link').count(), 0);
  await named(page, 'qmk_master_capture_dateformat').selectOption({ label: 'system' });
  assert.equal(await until(() => param('', 'capture_dateformat'), 'system'), 'system', 'the job\'s defaults');
  await named(page, 'qmk_master_capture_dateformat').selectOption({ label: '<<default>>' });
  assert.equal(await until(() => param('', 'capture_dateformat'), undefined), undefined);
}));

test('change, default and its removal set the document\'s type and the key\'s default', async () => withWorkspace('ana', async (page) => {
  const panel = await showPanel(page);
  await named(page, 'qmk_mk_change_1').click();
  await page.waitForFunction(() => document.querySelector('[data-name="qmk_master_table"] tr.success')
    ?.textContent.includes('Factura B'));
  let reopened = await showPanel(page);
  assert.match(await reopened.locator('tr.success').textContent(), /Factura B/);
  assert.equal(await named(page, 'qmk_master_recognition').textContent(), 'Type set by the user');

  await named(page, 'qmk_mk_default_0').click();
  assert.equal(await until(() => param('P1', `def_doc_type_${jobId}`), typeId('Factura A')), typeId('Factura A'));
  reopened = await showPanel(page);
  assert.match(await reopened.locator('tr.success').textContent(), /Factura A/);
  assert.equal(await named(page, 'qmk_master_recognition').textContent(), 'Type set by default');
  assert.match(await named(page, 'qmk_mk_default_0').getAttribute('class'), /btn-success/);
  assert.equal(await named(page, 'qmk_mk_default_0').getAttribute('title'),
    'Remove this document type as the default for this master key');
  assert.ok(await named(page, 'qmk_mk_unlink_0').isDisabled(), 'the default is not unlinked');

  await named(page, 'qmk_mk_default_0').click();
  assert.equal(await until(() => param('P1', `def_doc_type_${jobId}`), undefined), undefined);
  reopened = await showPanel(page);
  assert.equal(await reopened.locator('tr.success').count(), 0, 'the document lost its type');
  assert.ok(!(await named(page, 'qmk_mk_unlink_0').isDisabled()));
  assert.ok(panel);
}));

test('"Select type" filters the job\'s types as typed and links the chosen one', async () => withWorkspace('ana', async (page) => {
  await nextDocument(page, 2);
  await showPanel(page);
  assert.equal(await named(page, 'qmk_mk_type_0').textContent(), 'Albaran (v:1, uses:2)');
  await named(page, 'qmk_mk_link').click();
  const dialog = named(page, 'qmk_search_type').locator('.modal-content').first();
  await dialog.waitFor();
  assert.match(await dialog.textContent(), /Select type/);
  const box = await dialog.boundingBox();
  assert.equal(Math.round(box.width), 840);
  const rows = named(page, 'qmk_search_type_table').locator('.webui-tv-row');
  await rows.first().waitFor();
  // Every type of the job, once per linked key (the fixture's types are all unused: by name).
  const cells = await rows.evaluateAll((all) => all.map((row) => [...row.querySelectorAll('.webui-tv-cell')]
    .slice(0, 2).map((cell) => cell.textContent.trim()).join(' ')));
  assert.deepEqual(cells, ['P2 Albaran', 'P1 Factura A', 'P1 Factura B']);
  await named(page, 'qmk_search_type_filter').pressSequentially('Factura B');
  await page.waitForFunction(() => {
    const shown = document.querySelectorAll('[data-name="qmk_search_type_table"] .webui-tv-row');
    return shown.length === 1 && shown[0].textContent.includes('Factura B');
  });
  await saveScreenshot(page, 'master-search-type');
  // Nothing chosen: the dialog stays.
  await named(page, 'qmk_search_type_ok').click();
  await dialog.waitFor();
  await rows.first().locator('.webui-tv-cell').nth(1).click();
  await named(page, 'qmk_search_type_ok').click();
  await dialog.waitFor({ state: 'hidden' });
  assert.deepEqual(await until(() => links('P2'), ['Albaran', 'Factura B']), ['Albaran', 'Factura B']);
  assert.ok(param('P2', 'MKV'), 'the key is stamped');
  await named(page, 'qmk_mk_type_1').waitFor();
  assert.equal(await named(page, 'qmk_mk_type_1').textContent(), 'Factura B (v:1, uses:0)');
}));

test('"Create a new type" learns a type from a page like none, and keeps the type of a page like its own', async () => withWorkspace('ana', async (page) => {
  const typesBefore = query(data, `SELECT COUNT(*) FROM qmv_jobtypes WHERE id_job = '${jobId}'`)[0][0];
  const linksBefore = links('P2').length;
  await nextDocument(page, 2);
  await showPanel(page);
  await named(page, 'qmk_mk_create').click();
  const learned = await until(() => query(data, `SELECT COUNT(*) FROM qmv_jobtypes WHERE id_job = '${jobId}'`)[0][0],
    String(Number(typesBefore) + 1));
  assert.equal(learned, String(Number(typesBefore) + 1));
  assert.equal(await until(() => links('P2').length, linksBefore + 1), linksBefore + 1, 'linked to the key');

  await nextDocument(page, -1);
  await showPanel(page);
  await named(page, 'qmk_mk_create').click();
  await answer(page, /A new type could not be created: the template matches an existing one/, 'OK');
  const reopened = await showPanel(page);
  assert.match(await reopened.locator('tr.success').textContent(), /Factura A/, 'the previous type stays');
  assert.equal(query(data, `SELECT COUNT(*) FROM qmv_jobtypes WHERE id_job = '${jobId}'`)[0][0], learned);
}));

test('the current field\'s default value, masks and, for editors, its I-Tag switch', async () => withWorkspace('ana', async (page) => {
  await nextDocument(page);
  const panel = await showPanel(page, 'field_Referencia');
  assert.match(await panel.textContent(), /\*Referencia/);
  const defval = `${jobId}_Referencia_defval`;
  await named(page, 'qmk_mk_defval').fill('REF-P1');
  await named(page, 'qmk_mk_defval').press('Enter');
  assert.equal(await until(() => param('P1', defval), 'REF-P1'), 'REF-P1');
  await named(page, 'qmk_mk_defval').fill('');
  await named(page, 'qmk_mk_defval').press('Enter');
  assert.equal(await until(() => param('P1', defval), undefined), undefined);

  const toggle = named(page, 'qmk_mk_itag_switch');
  assert.equal((await toggle.textContent()).trim(), 'I-Tag reading enabled');
  assert.match(await toggle.getAttribute('class'), /btn-success/);
  await toggle.click();
  await page.waitForFunction(() => document.querySelector('[data-name="qmk_mk_itag_switch"]')
    .className.includes('btn-warning'));
  assert.equal((await toggle.textContent()).trim(), 'I-Tag reading disabled');
  const switchName = `${jobId}_Referencia_itag_read_disabled`;
  assert.equal(await until(() => param('P1', switchName), '1'), '1');
  await toggle.click();
  assert.equal(await until(() => param('P1', switchName), '0'), '0');

  await showPanel(page, 'field_Importe');
  assert.equal(await named(page, 'qmk_mk_defval').inputValue(), '0,00', 'the field\'s own default');
  assert.equal(await named(page, 'qmk_mk_mask_0').textContent(), '#.##0,00');
  assert.equal(await named(page, 'qmk_mk_mask_1').textContent(), '0000');
  await named(page, 'qmk_mk_mask_delete_0').click();
  await answer(page, /Do you want to delete '1' items\?/, 'Yes');
  await named(page, 'qmk_mk_mask_0').waitFor({ state: 'hidden' });
  assert.ok(await named(page, 'qmk_mk_mask_1').isVisible());
  assert.deepEqual(query(data, "SELECT SVMASK FROM varnsys_mkv_validation WHERE SVKEY = 'P1'"), [['0000']]);
}));

test('an operator sees the field\'s options without the I-Tag switch', async () => withWorkspace('pedro', async (page) => {
  await nextDocument(page);
  const seen = await showPanel(page, 'field_Referencia');
  assert.match(await seen.textContent(), /Other options/);
  assert.equal(await named(page, 'qmk_mk_itag_switch').count(), 0, 'no switch for an operator');
}));

test('unlink asks, stamps the key, offers to reprocess and to delete a type left without keys', async () => withWorkspace('ana', async (page) => {
  // The first document gets "Factura A" again, so that another document shares the second's type.
  await showPanel(page);
  await named(page, 'qmk_mk_change_0').click();
  await page.waitForFunction(() => document.querySelector('[data-name="qmk_master_table"] tr.success'));
  await nextDocument(page);
  await showPanel(page);
  const stamp = param('P1', 'MKV');
  await named(page, 'qmk_mk_unlink_0').click();
  await answer(page, /Do you want to unlink the type from the master key\?/, 'Cancel');
  assert.deepEqual(links('P1'), ['Factura A', 'Factura B']);
  await named(page, 'qmk_mk_unlink_0').click();
  await answer(page, /Do you want to unlink the type from the master key\?/, 'Yes');
  await answer(page, /There are 1 document\(s\) of the same type as the current one/, 'No');
  // "Factura A" is linked to no key now, but the first document still has it.
  await answer(page, /This document type is not linked to any master key/, 'Yes');
  await answer(page, /The document type is in use and has not been deleted\./, 'OK');
  assert.deepEqual(links('P1'), ['Factura B']);
  assert.notEqual(param('P1', 'MKV'), stamp);
  assert.equal(query(data, `SELECT COUNT(*) FROM qmv_jobtypes WHERE name = 'Factura A'`)[0][0], '1');

  // Another type than the document's: the panel is filled again at once.
  const reopened = await showPanel(page);
  assert.equal(await reopened.locator('tr.success').count(), 0, 'the second document lost its type');
  await named(page, 'qmk_mk_unlink_0').click();
  await answer(page, /Do you want to unlink the type from the master key\?/, 'Yes');
  await named(page, 'qmk_mk_type_0').waitFor({ state: 'detached' });
  assert.deepEqual(links('P1'), []);

  await named(page, 'qmk_btn_home').click();
  await named(page, 'qmk_error_screen').waitFor();
  const folder = path.join(data.env.VARN_DATA_DIR, 'batches', 'Claves', 'MK001');
  const trees = readdirSync(folder).filter((name) => /^tree\.\d+\.xml$/.test(name)).sort();
  const tree = readFileSync(path.join(folder, trees[trees.length - 1]), 'utf8');
  // The second document, processed again without a type, took the processing's state: it
  // waits for processing no more.
  const states = [...tree.matchAll(/<f n="doc_status">([^<]*)<\/f>/g)].map((m) => m[1]);
  assert.deepEqual(states, ['manual_index', 'processed', 'manual_index', 'manual_index']);
}));
