// The job list of varn_qmv ("/Jobs") as an administrator uses it: the tree of the linked jobs
// with their page items, a job loaded once while its items are chosen and left as stored when
// another is loaded, a job that cannot be read, linking a local job folder and unlinking a
// job; other users see the permission text only.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { WINDOW_SIZES, assertScreen, dragBy, saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, testData, useProgram } from './qmv-helpers.mjs';
import {
  PAGE_ITEMS, choose, dialogWithTitle, expand, node, nodeTexts, openJobs as openJobsAs, tree,
} from './jobs-helpers.mjs';

const data = makeDataFolder();
const keys = {};
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    testData(data, 'user', 'ana', 'Ana-pass-1', 'operator');
    keys.albaranes = testData(data, 'job', 'Albaranes', 'Albaranes <de> entrega', 'linked');
    keys.facturas = testData(data, 'job', 'Facturas', '', 'linked');
    keys.roto = testData(data, 'job', 'Roto', 'No se puede leer', 'broken');
    keys.recibos = testData(data, 'job', 'Recibos', 'Recibos de caja', 'unlinked');
  },
});

function openJobs(...args) {
  return openJobsAs(run, ...args);
}

// The trace lines of the job list's loads of `key`, once the line of `until` is written.
function loadsOf(key) {
  const folder = data.env.VARN_LOG_DIR;
  const files = readdirSync(folder, { recursive: true }).map((name) => path.join(folder, name))
    .filter((file) => statSync(file).isFile());
  const text = files.map((file) => readFileSync(file, 'latin1')).join('\n');
  return text.split('\n').filter((line) => line.includes(`Loading job '${key}'`)).length;
}

async function waitForLoads(key, count) {
  const deadline = Date.now() + 20000;
  while (loadsOf(key) < count && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 100));
  return loadsOf(key);
}

function configTime(job) {
  return statSync(path.join(data.env.VARN_DATA_DIR, 'jobs', job, 'job_config.xml')).mtimeMs;
}


test('other users keep the permission text', async () => {
  const page = await openJobs('ana', 'Ana-pass-1');
  await page.getByText('Permisos de usuario no válidos, consultar con administrador de sistema.').waitFor();
  assert.equal(await tree(page).count(), 0);
  await page.context().close();
});

test('the tree lists the linked jobs with their thirteen pages; regions at each size', async () => {
  const page = await openJobs();
  await tree(page).waitFor();
  assert.deepEqual(await nodeTexts(tree(page)), ['Albaranes', 'Facturas', 'Roto']);
  assert.equal(await tree(page).locator('.webui-tree-header').textContent(), 'Nombre');
  assert.equal(await node(tree(page), 'Albaranes').locator('[data-c="0"]').getAttribute('title'),
    'Albaranes <de> entrega');
  assert.deepEqual((await named(page, 'jobs_toolbar').locator('button').allTextContents()).map((t) => t.trim()),
    ['Vincular trabajo local', 'Desvincular trabajo', 'Sincronizar trabajo']);
  assert.equal(await named(page, 'link_job_button').getAttribute('title'), 'Vincular un trabajo local a este servidor');
  assert.equal(await named(page, 'unlink_job_button').getAttribute('title'), 'Eliminar trabajo de Varnex Web');
  // At first the general settings page, without a job.
  await named(page, 'jobcfg_settings').waitFor();
  await expand(page, 'Albaranes');
  assert.deepEqual(await nodeTexts(tree(page)), ['Albaranes', ...PAGE_ITEMS, 'Facturas', 'Roto']);
  assert.equal(Math.round((await tree(page).boundingBox()).width), 240);
  for (const size of WINDOW_SIZES.filter((s) => s.width !== 1400)) {
    await page.setViewportSize(size);
    await saveScreenshot(page, 'jobs-list');
    await assertScreen(page, {
      header: named(page, 'qmk_header'),
      toolbar: named(page, 'jobs_toolbar'),
      tree: tree(page),
      page: named(page, 'jobs_page_area'),
    }, { minCoverage: 0.8 });
  }
  await page.context().close();
});

test('the boundary between the tree and the page is dragged, and stays where it was left', async () => {
  const page = await openJobs();
  await tree(page).waitFor();
  await dragBy(page, named(page, 'jobs_split').locator('.webui-splitter'), 120, 0);
  const width = async () => Math.round((await tree(page).boundingBox()).width);
  assert.ok(Math.abs(await width() - 360) <= 4, `the tree is about 360 px wide: ${await width()}`);
  await expand(page, 'Albaranes');
  await choose(page, 'Albaranes', 'Usuarios');
  assert.ok(Math.abs(await width() - 360) <= 4, `another page keeps the boundary: ${await width()}`);
  await assertScreen(page, {
    tree: tree(page),
    page: named(page, 'jobs_page_area'),
  }, { fill: false });
  await saveScreenshot(page, 'jobs-list-dragged');
  await page.context().close();
});

test('items of one job load it once; another job leaves it as stored; an unreadable job says so', async () => {
  const page = await openJobs();
  await tree(page).waitFor();
  // Other tests of the file may have loaded these jobs already: the loads are counted from here.
  const earlier = { albaranes: loadsOf(keys.albaranes), facturas: loadsOf(keys.facturas) };
  await expand(page, 'Albaranes');
  const saved = configTime('Albaranes');
  await choose(page, 'Albaranes', 'Claves maestras');
  await choose(page, 'Albaranes', 'Campos');
  await node(tree(page), 'Albaranes').locator('.webui-tree-toggle').click();
  await node(tree(page), 'Facturas').locator('[data-c="0"]').click();
  await named(page, 'jobcfg_settings').waitFor();
  assert.equal(await waitForLoads(keys.facturas, earlier.facturas + 1), earlier.facturas + 1);
  assert.equal(loadsOf(keys.albaranes), earlier.albaranes + 1);
  // Its pages wrote each change when it was made: the save before the second job loads has
  // nothing of this session's to write, and writes no stale copy over the stored job.
  assert.equal(configTime('Albaranes'), saved, 'the unchanged first job is not written back');

  await node(tree(page), 'Roto').locator('[data-c="0"]').click();
  const notice = dialogWithTitle(page, 'Atención');
  await notice.getByText(`Error cargando trabajo '${keys.roto}'`).waitFor();
  await notice.locator('button').click();
  await notice.waitFor({ state: 'detached' });
  assert.equal(await named(page, 'jobs_page_area').count(), 0);
  await page.context().close();
});

test('a local job folder is linked with Enter; a job, loaded or not, is unlinked only on Yes', async () => {
  const page = await openJobs();
  await tree(page).waitFor();
  await named(page, 'link_job_button').click();
  const dialog = dialogWithTitle(page, 'Vincular trabajo a Varnex Web');
  const local = named(page, 'jobs_local_table');
  await dialog.waitFor();
  await saveScreenshot(page, 'jobs-link-dialog');
  await local.waitFor();
  assert.deepEqual(await nodeTexts(local), ['Recibos']);
  assert.equal(await node(local, 'Recibos').locator('[data-c="0"]').getAttribute('title'), 'Recibos de caja');
  await node(local, 'Recibos').locator('[data-c="0"]').click();
  await node(local, 'Recibos').and(page.locator('.table-active')).waitFor();
  await page.keyboard.press('Enter');
  await dialog.waitFor({ state: 'detached' });
  await node(tree(page), 'Recibos').waitFor();
  assert.deepEqual(await nodeTexts(tree(page)), ['Albaranes', 'Facturas', 'Recibos', 'Roto']);
  assert.deepEqual(query(data, "SELECT Description, to_obj_type FROM qmv_user_activity WHERE activity = 'JobLinked'"),
    [['Recibos', 'job']]);

  await node(tree(page), 'Recibos').locator('[data-c="0"]').click();
  await named(page, 'jobs_page_area').waitFor();
  for (const answer of ['Cancelar', 'Sí']) {
    await named(page, 'unlink_job_button').click();
    const question = dialogWithTitle(page, 'Acción');
    await question.getByText('¿Desvincular trabajo Recibos de Varnex Web?').waitFor();
    await question.getByRole('button', { name: answer }).click();
    await question.waitFor({ state: 'detached' });
    if (answer === 'Cancelar') {
      assert.ok((await nodeTexts(tree(page))).includes('Recibos'));
      assert.equal(await named(page, 'jobs_page_area').count(), 1);
    }
  }
  await node(tree(page), 'Recibos').waitFor({ state: 'detached' });
  assert.equal(await named(page, 'jobs_page_area').count(), 0);

  // A job that cannot be read is not loaded: with one of its page items chosen, the unlink asks
  // about that job; Cancel keeps it.
  await expand(page, 'Roto');
  const pageItem = (await nodeTexts(tree(page))).indexOf('Roto') + 1;
  await tree(page).locator('.webui-tree-node').nth(pageItem).locator('[data-c="0"]').click();
  const failed = dialogWithTitle(page, 'Atención');
  await failed.getByText(`Error cargando trabajo '${keys.roto}'`).waitFor();
  await failed.locator('button').click();
  await failed.waitFor({ state: 'detached' });
  await named(page, 'unlink_job_button').click();
  const asked = dialogWithTitle(page, 'Acción');
  await asked.getByText('¿Desvincular trabajo Roto de Varnex Web?').waitFor();
  await asked.getByRole('button', { name: 'Cancelar' }).click();
  await asked.waitFor({ state: 'detached' });
  assert.ok((await nodeTexts(tree(page))).includes('Roto'));
  // Its tree item is unlinked after the same question.
  await node(tree(page), 'Roto').locator('[data-c="0"]').click();
  const notice = dialogWithTitle(page, 'Atención');
  await notice.locator('button').click();
  await notice.waitFor({ state: 'detached' });
  await named(page, 'unlink_job_button').click();
  const question = dialogWithTitle(page, 'Acción');
  await question.getByText('¿Desvincular trabajo Roto de Varnex Web?').waitFor();
  await question.getByRole('button', { name: 'Sí' }).click();
  await node(tree(page), 'Roto').waitFor({ state: 'detached' });
  assert.deepEqual(query(data, "SELECT job_name FROM qmv_jobs ORDER BY job_name").map((row) => row[0]),
    ['Albaranes', 'Facturas']);
  await page.context().close();
});
