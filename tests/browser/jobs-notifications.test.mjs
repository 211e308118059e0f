// The notifications page of a job: the sixteen events with their Active box and recipients,
// read from the job's overrides; a box stores "1"/"0" under the key followed by "Active" with
// no entry; recipients are stored as typed with a "SystemVariableOverrided" entry naming the
// value shown when the page was built; typing offers the users' addresses and placeholders.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, testData, useProgram } from './qmv-helpers.mjs';
import { checkSizes, choose, expand, openJobs, tree, until } from './jobs-helpers.mjs';

const data = makeDataFolder();
const ids = {};
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    for (const name of ['Avisos', 'Correos']) ids[name] = testData(data, 'job', name, name, 'linked').split('@')[1];
    testData(data, 'user', 'marta', 'marta-Pass-1!', 'operator');
    testData(data, 'user', 'mario', 'mario-Pass-1!', 'editor');
  },
});

const EVENTS = ['OnBatchCreated_Recipients', 'OnBatchProcessed_Recipients', 'OnBatchExported_Recipients',
  'OnBatchExportedWithErrors_Recipients', 'OnBatchDeleted_Recipients', 'OnBatchOpen_Recipients',
  'OnBatch_New_documents_to_index', 'OnBatch_New_documents_to_configure', 'OnBatch_New_documents_to_approve',
  'OnBatch_New_documents_to_preclass', 'OnBatch_New_documents_to_postclass', 'OnCommented_Document_Recipients',
  'OnCommented_DocumentType_Recipients', 'OnDocumentType_NewType_Recipients', 'OnDocumentType_ToReview_Recipients',
  'OnDocumentType_Configured_Recipients'];

function override(job, key) {
  const text = readFileSync(path.join(data.env.VARN_DATA_DIR, 'jobs', job, 'job_config.xml'), 'utf8');
  const found = text.match(new RegExp(`<p n="${key}">([^<]*)</p>|<p n="${key}" />`));
  return found ? (found[1] ?? '') : undefined;
}

function entries() {
  return query(data, "SELECT activity, Description, code, to_obj_id, to_obj_type, seconds FROM qmv_user_activity " +
    "WHERE activity IN ('SystemVariableOverrided', 'JobSettingsChanged') ORDER BY id");
}

async function openNotifications(job) {
  const page = await openJobs(run);
  await tree(page).waitFor();
  await expand(page, job);
  await choose(page, job, 'Notificaciones');
  return page;
}

const table = (page) => named(page, 'jobcfg_notifications');
const rows = (page) => page.locator('.webui-suggest .webui-suggest-row');

async function typeAndLeave(page, key, text) {
  await named(page, key).fill(text);
  await named(page, key).press('Tab');
}

test('a job without overrides shows the sixteen events empty and unticked; a box stores 1 then 0 without an entry', async () => {
  const page = await openNotifications('Avisos');
  assert.deepEqual(await table(page).locator('tr').first().locator('th, td').allTextContents(),
    ['Evento', 'Activa', 'Enviar a']);
  const captions = await table(page).locator('tr').evaluateAll((trs) => trs.slice(1).map((tr) =>
    tr.querySelector('td').textContent));
  assert.deepEqual(captions, EVENTS);
  for (const key of EVENTS) {
    assert.equal(await named(page, key).inputValue(), '', key);
    assert.equal(await named(page, `${key}Active`).locator('input').isChecked(), false, key);
  }
  await checkSizes(page, 'jobs-notifications', { refresh: named(page, 'jobcfg_notifications_refresh'), tree: tree(page) });
  const before = entries().length;
  const flag = 'OnBatch_New_documents_to_indexActive';
  await named(page, flag).locator('input').check();
  assert.equal(await until(() => override('Avisos', flag), '1'), '1');
  await named(page, flag).locator('input').uncheck();
  assert.equal(await until(() => override('Avisos', flag), '0'), '0');
  assert.equal(entries().length, before);
  await page.context().close();
});

test('recipients are stored as typed; both entries of one view name the value shown at opening', async () => {
  let page = await openNotifications('Correos');
  const key = 'OnBatchExported_Recipients';
  await typeAndLeave(page, key, '%job_users%; ');
  assert.equal(await until(() => override('Correos', key), '%job_users%; '), '%job_users%; ');
  await typeAndLeave(page, key, 'x@example.org');
  assert.equal(await until(() => override('Correos', key), 'x@example.org'), 'x@example.org');
  await typeAndLeave(page, key, '');
  assert.equal(await until(() => override('Correos', key), ''), '');
  const logged = entries().filter(([activity]) => activity === 'SystemVariableOverrided');
  assert.deepEqual(logged.slice(-3).map(([, description, code, , type, seconds]) => [description, code, type, String(Number(seconds))]), [
    [`item ${key} set to (%job_users%; ), previous value ()`, '1', 'job', '0'],
    [`item ${key} set to (x@example.org), previous value ()`, '1', 'job', '0'],
    [`item ${key} set to (), previous value ()`, '1', 'job', '0']]);
  assert.deepEqual([...new Set(logged.slice(-3).map((row) => row[3]))], [ids.Correos]);

  // A new view shows the stored value and names it.
  await page.context().close();
  page = await openNotifications('Correos');
  await typeAndLeave(page, 'OnBatchOpen_Recipients', 'a@example.org');
  await until(() => override('Correos', 'OnBatchOpen_Recipients'), 'a@example.org');
  await typeAndLeave(page, 'OnBatchOpen_Recipients', 'b@example.org');
  await until(() => override('Correos', 'OnBatchOpen_Recipients'), 'b@example.org');
  assert.deepEqual(entries().slice(-2).map((row) => row[1]), [
    'item OnBatchOpen_Recipients set to (a@example.org), previous value ()',
    'item OnBatchOpen_Recipients set to (b@example.org), previous value ()']);
  await page.context().close();
});

test('typing offers the matching addresses; a choice is followed by "; " and stored', async () => {
  const page = await openNotifications('Correos');
  const key = 'OnBatchDeleted_Recipients';
  await named(page, key).pressSequentially('mar');
  await rows(page).first().waitFor();
  assert.deepEqual(await rows(page).allTextContents(), ['mario@example.test', 'marta@example.test']);
  await rows(page).filter({ hasText: 'marta' }).click();
  await page.waitForFunction((k) => document.querySelector(`[data-name="${k}"]`).value === 'marta@example.test; ', key);
  await named(page, key).press('Tab');
  assert.equal(await until(() => override('Correos', key), 'marta@example.test; '), 'marta@example.test; ');
  // After the separator a placeholder is offered as it is typed.
  await named(page, key).press('End');
  await named(page, key).pressSequentially('%job_a');
  await rows(page).first().waitFor();
  assert.deepEqual(await rows(page).allTextContents(), ['%job_approvers%']);
  await rows(page).first().click();
  await page.waitForFunction((k) => document.querySelector(`[data-name="${k}"]`).value ===
    'marta@example.test; %job_approvers%; ', key);
  assert.equal(await until(() => override('Correos', key), 'marta@example.test; %job_approvers%; '),
    'marta@example.test; %job_approvers%; ');
  // In an empty field too.
  await named(page, 'OnBatchCreated_Recipients').pressSequentially('%job_');
  await rows(page).first().waitFor();
  assert.deepEqual(await rows(page).allTextContents(), ['%job_users%', '%job_indexers%', '%job_operators%',
    '%job_preclassificators%', '%job_postclassificators%', '%job_approvers%', '%job_batchcreators%']);
  await page.context().close();
});

test('the refresh button reads the job again: a later edit names the value stored before it', async () => {
  const page = await openNotifications('Avisos');
  const key = 'OnBatchCreated_Recipients';
  await typeAndLeave(page, key, 'r@example.org');
  await until(() => override('Avisos', key), 'r@example.org');
  await named(page, 'jobcfg_notifications_refresh').click();
  await page.waitForFunction((k) => document.querySelector(`[data-name="${k}"]`).value === 'r@example.org', key);
  assert.equal(await table(page).locator('tr').count(), 17);
  await typeAndLeave(page, key, 's@example.org');
  await until(() => override('Avisos', key), 's@example.org');
  assert.equal(entries().at(-1)[1], `item ${key} set to (s@example.org), previous value (r@example.org)`);
  await page.context().close();
});
