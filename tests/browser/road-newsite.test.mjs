// A new site as the run script leaves it, before anyone writes a file: the site's setup puts
// the starter job into the jobs folder and lists the shipped output components, the web server
// makes the database. The administrator links the starter job from the job list; its fields
// and its document type are there, and its input page names, under the input root a new
// database gets, the folder the input server watches.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { startBrowser, saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, startProgram } from './qmv-helpers.mjs';
import { choose } from './jobs-helpers.mjs';
import { STARTER_JOBS, fieldsShown, inputRoot, linkJob, makeStation, openAsAdmin, siteSetup } from './road-helpers.mjs';

const STARTER = 'Facturas';
const site = {};

test.before(async () => {
  site.station = makeStation(process.env.VARN_ROAD_ENGINE || 'sqlite');
  siteSetup(site.station, STARTER_JOBS);
  site.web = await startProgram(site.station, { env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD } });
  site.browser = await startBrowser();
});
test.after(async () => {
  if (site.browser) await site.browser.close();
  if (site.web) await site.web.stop();
  if (site.station) site.station.remove();
});

test('the starter job links on a new site and its input page names the folder the input server watches', async () => {
  const page = await openAsAdmin({ url: site.web.url, browser: site.browser }, '/Jobs', 'jobscfg_tree');
  await linkJob(page, STARTER);
  await saveScreenshot(page, 'road-newsite-linked');
  const [[jobId]] = site.station.query(`SELECT id_job FROM qmv_jobs WHERE job_name = '${STARTER}'`);
  assert.deepEqual(await fieldsShown(page, STARTER), ['Referencia (Referencia)', 'Notas (Notas)']);
  await choose(page, STARTER, 'Tipos de documento');
  await named(page, 'doctypes_table').getByText('Factura', { exact: true }).waitFor();

  const root = inputRoot(site.station);
  assert.equal(root, path.join(site.station.env.VARN_DATA_DIR, 'input'));
  await choose(page, STARTER, 'Entrada');
  const group = named(page, 'hotfolder_group');
  await group.locator('.webui-panel-toggle').click();
  await group.locator('.card-body').first().waitFor({ state: 'visible' });
  const shown = named(page, 'hotfolder_basedir');
  await shown.scrollIntoViewIfNeeded();
  assert.equal((await shown.textContent()).trim(), `Entrada base: ${root}/${STARTER}@${jobId}/Base`);
  // Its defaults are the input server's: nothing stored yet, the sub-folder not in the name.
  assert.equal(await named(page, 'hotfolder_opt_deadtime').inputValue(), '0');
  assert.equal(await named(page, 'hotfolder_opt_dirname').locator('input[type=checkbox]').isChecked(), false);
  assert.deepEqual(site.station.query(`SELECT property FROM qmv_job_params WHERE id_job = '${jobId}'`), []);
  await saveScreenshot(page, 'road-newsite-input');
  await page.context().close();
});
