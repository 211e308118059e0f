// The statistics page of a job: it opens on the job's activity log (newest first) and shows, on
// its buttons, the job's documents by state or by batch and state; it stores and logs nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, testData, useProgram } from './qmv-helpers.mjs';
import { checkSizes, choose, expand, openJobs, tree, until } from './jobs-helpers.mjs';

const data = makeDataFolder();
const ids = {};
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    for (const name of ['Cifras', 'Vacio']) ids[name] = testData(data, 'job', name, name, 'linked').split('@')[1];
    const batches = [['b1', 'Lote A'], ['b2', 'Lote B']];
    for (const [id, name] of batches)
      query(data, `INSERT INTO qmv_batches_status (id_batch, id_job, batch_name) VALUES ('${id}', '${ids.Cifras}', '${name}')`);
    const docs = [['b1', 'processed'], ['b1', 'processed'], ['b1', 'toconfigure'], ['b2', 'exported'],
      ['b2', 'processed']];
    docs.forEach(([batch, state], i) =>
      query(data, `INSERT INTO qmv_doc_status (id_doc, id_batch, doc_status) VALUES ('d${i}', '${batch}', '${state}')`));
  },
});

const table = (page) => named(page, 'activity_table');

async function headers(page) {
  return (await table(page).locator('.webui-tv-hcell:visible').allTextContents()).map((t) => t.trim());
}

// The table's rows as texts, once it shows `count` of them.
async function rows(page, count) {
  await page.waitForFunction(([n]) => document.querySelectorAll('[data-name="activity_table"] [data-r]').length === n,
    [count]);
  return table(page).locator('[data-r]').evaluateAll((trs) => trs.map((tr) =>
    [...tr.querySelectorAll('[data-c]')].filter((cell) => cell.offsetParent !== null).map((cell) => cell.textContent.trim())));
}

async function openStats(page, job) {
  await expand(page, job);
  await choose(page, job, 'Estadísticas');
}

test('the page opens on the job activity log, showing a change just made on the settings page', async () => {
  const page = await openJobs(run);
  await tree(page).waitFor();
  await expand(page, 'Cifras');
  await choose(page, 'Cifras', 'Configuración');
  await named(page, 'job_admin_email').fill('jefe@example.org');
  await named(page, 'job_admin_email').press('Tab');
  await until(() => query(data, "SELECT count(*) FROM qmv_user_activity WHERE activity = 'SystemVariableOverrided'")[0][0], '1');
  const before = query(data, 'SELECT count(*) FROM qmv_user_activity')[0][0];
  await choose(page, 'Cifras', 'Estadísticas');
  assert.deepEqual((await headers(page)).slice(0, 5), ['Usuario', 'Fecha/Hora', 'Actividad', 'Descripción', 'Segundos']);
  const shown = await rows(page, 1);
  assert.deepEqual([shown[0][0], shown[0][2], shown[0][3]],
    ['admin', 'SystemVariableOverrided', 'item job_admin_email set to (jefe@example.org), previous value ()']);
  const buttons = named(page, 'jobcfg_stats_toolbar').locator('button');
  assert.deepEqual((await buttons.allTextContents()).map((t) => t.trim()),
    ['Contadores por estado', 'Contadores por lote/estado', 'Log de actividad']);
  assert.deepEqual(await buttons.evaluateAll((list) => list.map((b) => b.getAttribute('title'))),
    ['Estado de los documentos por trabajo', 'Estado de los documentos por lote', 'Log de actividad']);
  await checkSizes(page, 'jobs-stats-activity', { toolbar: named(page, 'jobcfg_stats_toolbar'), table: table(page) });
  assert.equal(query(data, 'SELECT count(*) FROM qmv_user_activity')[0][0], before, 'nothing is logged');
  await page.context().close();
});

test('the counters by state and by batch and state, then the activity log again', async () => {
  const page = await openJobs(run);
  await tree(page).waitFor();
  await openStats(page, 'Cifras');
  await named(page, 'jobcfg_stats_by_state').click();
  await page.waitForFunction(() => document.querySelector('[data-name="activity_table"] .webui-tv-hcell')?.textContent.trim() === 'Estado');
  assert.deepEqual(await headers(page), ['Estado', 'Elementos']);
  assert.deepEqual(await rows(page, 3), [['exported', '1'], ['processed', '3'], ['toconfigure', '1']]);
  await named(page, 'jobcfg_stats_by_batch').click();
  await page.waitForFunction(() => document.querySelector('[data-name="activity_table"] .webui-tv-hcell')?.textContent.trim() === 'Lote');
  assert.deepEqual(await headers(page), ['Lote', 'Estado', 'Elementos']);
  assert.deepEqual(await rows(page, 4), [['Lote A', 'processed', '2'], ['Lote A', 'toconfigure', '1'],
    ['Lote B', 'exported', '1'], ['Lote B', 'processed', '1']]);
  await checkSizes(page, 'jobs-stats-batches', { toolbar: named(page, 'jobcfg_stats_toolbar'), table: table(page) });
  await named(page, 'jobcfg_stats_activity').click();
  await page.waitForFunction(() => document.querySelector('[data-name="activity_table"] .webui-tv-hcell')?.textContent.trim() === 'Usuario');
  await page.context().close();
});

test('a job without documents shows empty counter tables', async () => {
  const page = await openJobs(run);
  await tree(page).waitFor();
  await openStats(page, 'Vacio');
  await named(page, 'jobcfg_stats_by_state').click();
  await page.waitForFunction(() => document.querySelector('[data-name="activity_table"] .webui-tv-hcell')?.textContent.trim() === 'Estado');
  assert.deepEqual(await rows(page, 0), []);
  await named(page, 'jobcfg_stats_by_batch').click();
  await page.waitForFunction(() => document.querySelector('[data-name="activity_table"] .webui-tv-hcell')?.textContent.trim() === 'Lote');
  assert.deepEqual(await rows(page, 0), []);
  await page.context().close();
});
