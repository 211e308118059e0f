// The steps of the road of one batch that the road tests share, against a station of the four
// programs (road-helpers.mjs): the administrator readies a job in the job list, the operator
// verifies a processed batch in the workspace, and the export is checked on the FTP server, the
// dashboard, the batch list and the activity log.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, readdirSync, readFileSync, renameSync, rmSync } from 'node:fs';
import path from 'node:path';
import { assertScreen, assertVisible, saveScreenshot, startBrowser, widget as named } from './helpers.mjs';
import { chooseOption, titleOf } from './dashboard-helpers.mjs';
import { filesBelow } from './output-helpers.mjs';
import { answerBox, drag, shownPage, view } from './verify-workspace-helpers.mjs';
import {
  ROLES, batchesOf, configureFlow, configureInput, configureOutput, configureProcessing, eventually, fieldsShown, ftpServer, grantRoles, linkJob,
  inputRoot, makeStation, openAsAdmin, roadData, siteSetup, startStation,
} from './road-helpers.mjs';
import { tree } from './jobs-helpers.mjs';

export const JOB = 'Facturas';

// A station on the engine of VARN_ROAD_ENGINE (default SQLite) started before the file's tests
// with the job folder JOB as the job designer left it, and a browser; all stopped and removed
// after them. The context has the station, its programs, the browser, the job's id, the input
// root, the FTP area and the file folder.
// `only`: a batch server's own environment (by program).
export function useRoad(test, { env = {}, only = {} } = {}) {
  const road = {};
  test.before(async () => {
    road.station = makeStation(process.env.VARN_ROAD_ENGINE || 'sqlite');
    road.files = path.join(road.station.folder, 'ficheros');
    mkdirSync(road.files, { recursive: true });
    road.ftp = ftpServer();
    road.area = `road-${process.pid}`;
    road.env = env;
    // The site's setup of the run script, before the programs start; the input root is the
    // one a new database gets.
    siteSetup(road.station);
    road.programs = await startStation(road.station, { env, only });
    road.inputRoot = inputRoot(road.station);
    assert.equal(road.inputRoot, path.join(road.station.env.VARN_DATA_DIR, 'input'));
    road.jobId = roadData(road.station, 'job', JOB).split('@')[1];
    road.browser = await startBrowser();
    road.web = { url: road.programs.web.url, browser: road.browser };
  });
  test.after(async () => {
    if (road.browser) await road.browser.close();
    if (road.programs) await road.programs.stop();
    if (road.ftp) rmSync(path.join(road.ftp.root, road.area), { recursive: true, force: true });
    if (road.station) road.station.remove();
  });
  return road;
}

// The job's parameters (key → value) in the station's database.
export function jobParams(road) {
  return Object.fromEntries(road.station.query(`SELECT property, value FROM qmv_job_params WHERE id_job = '${road.jobId}'`));
}

// A member of the job as its file holds it.
export function jobMember(road, name) {
  const text = readJobFile(road);
  const attribute = text.match(new RegExp(` ${name}="([^"]*)"`));
  if (attribute) return attribute[1];
  const child = text.match(new RegExp(`<${name}>([^<]*)</${name}>|<${name} />`));
  return child ? (child[1] ?? '') : '';
}

function readJobFile(road) {
  return readFileSync(path.join(road.station.env.VARN_DATA_DIR, 'jobs', JOB, 'job_config.xml'), 'utf8');
}

// The administrator links the job folder, ticks the `flow` switches of its flow page, takes
// the job's `roles`, and sets its input (`hotFolder`, and `mailbox`: the Dovecot user of its
// mail account) and processing; the fields page lists the designer's fields.
export async function readyJob(road, { hotFolder = false, mailbox, flow = [], roles = ROLES } = {}) {
  const page = await openAsAdmin(road.web, '/Jobs', 'jobscfg_tree');
  await linkJob(page, JOB);
  await saveScreenshot(page, 'road-job-linked');
  await assertScreen(page, { tree: tree(page) }, { fill: false });
  // The roles page names a stage's role active once the flow has the stage.
  if (flow.length > 0) await configureFlow(page, JOB, flow, () => jobParams(road));
  await grantRoles(page, JOB, 'admin', roles, () => Number(road.station.query(
    `SELECT COUNT(*) FROM qmv_job_user_roles WHERE job_id = '${road.jobId}'`)[0][0]));
  // Files go where the input page tells the administrator to drop them.
  if (hotFolder) assert.equal(await configureInput(page, JOB, () => jobParams(road), mailbox), hotFolderOf(road));
  await configureProcessing(page, JOB, (name) => jobMember(road, name));
  assert.deepEqual(await fieldsShown(page, JOB), ['Referencia (Referencia)', 'Notas (Notas)']);
  return page;
}

// The hot folder of the job's base folder.
export function hotFolder(road) {
  return hotFolderOf(road);
}

function hotFolderOf(road) {
  return path.join(road.inputRoot, `${JOB}@${road.jobId}`, 'Base');
}

// Moves the files into the hot folder, each written beside it first, as a scanner's share
// delivers whole files.
export function dropIntoHotFolder(road, files) {
  const folder = hotFolder(road);
  mkdirSync(folder, { recursive: true });
  for (const file of files) {
    const copy = `${file}.part`;
    copyFileSync(file, copy);
    renameSync(copy, path.join(folder, path.basename(file)));
  }
}

// A multipage PDF and two TIFF pages written into `folder` by the test-data program; their
// paths.
export function makeFiles(road, folder) {
  mkdirSync(folder, { recursive: true });
  const files = [['albaran_1.tif', 'tiff', 'REF 4711'], ['albaran_2.tif', 'tiff', 'REF 4712'],
    ['factura.pdf', 'pdf', '3']];
  return files.map(([name, kind, content]) => {
    const file = path.join(folder, name);
    roadData(road.station, kind, file, content);
    return file;
  });
}

// The batches of the job once `count` of them are in none of the states of the way in.
export async function processedBatches(road, count) {
  const WAY_IN = ['increation', 'created', 'in_process', 'reprocess', 'reprocess_delay', 'toprocess'];
  return eventually(() => batchesOf(road.station, road.jobId),
    (rows) => rows.length >= count && rows.every((row) => !WAY_IN.includes(row[1])), 'the processed batches', 240);
}

// The administrator's page for output: the FTP module linked and set on the batch's chain.
export async function readyOutput(road, page, batch) {
  await configureOutput(page, JOB, batch, road.ftp, road.area);
  await page.context().close();
}

// The operator's workspace on `batch`, opened from the dashboard's list of batches to correct;
// the page shows on the canvas.
export async function openForCorrection(road, batch) {
  const page = await openAsAdmin(road.web, '/Dashboard', 'qmk_dashboard_refresh', { locale: 'en-GB' });
  await chooseOption(page, 'for_correction');
  await assertVisible(titleOf(page, batch), 'the batch on the dashboard');
  await saveScreenshot(page, 'road-dashboard');
  await titleOf(page, batch).click();
  await named(page, 'qmk_main_toolbar').waitFor({ timeout: 60000 });
  await named(page, 'field_Referencia').waitFor();
  const shown = await shownPage(page);
  assert.ok(shown.src, 'the canvas shows the page');
  await assertVisible(named(page, 'qmk_imagew_canvas'), 'the page canvas');
  return page;
}

// Fills the reference from the words of the page shown: dragged over in text mode. Resolves
// to the value read.
export async function referenceFromWords(page) {
  const textMode = () => document.querySelector('[data-name="qmk_btn_mode_text"]').classList.contains('btn-success');
  if (!(await page.evaluate(textMode))) {
    await named(page, 'qmk_btn_mode_text').click();
    await page.waitForFunction(textMode);
  }
  // The field the words go to has the focus.
  await named(page, 'field_Referencia').click();
  await page.waitForFunction(() => document.activeElement?.getAttribute('data-name') === 'field_Referencia');
  const shown = await view(page);
  const width = shown.state.image_width;
  await drag(page, [width * 0.05, 200], [width * 0.75, 340]);
  await saveScreenshot(page, 'road-workspace');
  await page.waitForFunction(() => document.querySelector('[data-name="field_Referencia"]').value !== '', null,
    { timeout: 60000 });
  return named(page, 'field_Referencia').inputValue();
}

// Types the note of the document shown and leaves the field.
export async function typeNote(page, text) {
  await assertVisible(named(page, 'field_Notas'), 'the note field');
  await named(page, 'field_Notas').fill(text);
  await named(page, 'field_Notas').press('Tab');
}

// Validates the document shown; the last one of the batch finishes the batch, which leaves
// the workspace; any other moves on to the next document.
export async function validate(page, last) {
  await assertVisible(named(page, 'qmk_btn_validate'), 'the validate button');
  await named(page, 'qmk_btn_validate').click();
  if (last) {
    await answerBox(page, 'End of data entry, do you want to finish the batch now?', 'Yes');
    await named(page, 'qmk_main_toolbar').waitFor({ state: 'detached', timeout: 60000 });
    return;
  }
  await page.waitForFunction(() => document.querySelector('[data-name="qmk_btn_validate"]').classList
    .contains('btn-success'));
  const before = await shownPage(page);
  await named(page, 'qmk_btn_validate').click();
  await page.waitForFunction((guid) => document.querySelector('[data-name="qmk_imagew_canvas"]')
    ?.getAttribute('data-page') !== guid, before.guid);
}

export function documentCount(road, batch) {
  return Number(batchesOf(road.station, road.jobId).find((row) => row[0] === batch)[2]);
}

// The operator opens `batch`, reads the reference of the first document from its words, types
// a note on each document from `from` and validates it, and finishes the batch. Resolves to
// the reference read.
export async function verifyBatch(road, batch) {
  const page = await openForCorrection(road, batch);
  const drawn = await referenceFromWords(page);
  const documents = documentCount(road, batch);
  for (let n = 1; n <= documents; n += 1) {
    await typeNote(page, `Revisado ${n}`);
    await validate(page, n === documents);
  }
  await page.context().close();
  return drawn;
}

// The text of what the batch's folder holds saved: its newest document tree and the XML files
// of its documents.
export function savedBatchText(road, batch) {
  const folder = path.join(road.station.env.VARN_DATA_DIR, 'batches', JOB, batch);
  const number = (name) => Number(name.split('.')[1]);
  const trees = readdirSync(folder).filter((name) => /^tree\.\d+\.xml$/.test(name)).sort((a, b) => number(a) - number(b));
  const documents = filesBelow(folder).filter((file) => file.endsWith('.xml') && path.dirname(file) !== folder);
  return [path.join(folder, trees[trees.length - 1]), ...documents].map((file) => readFileSync(file, 'utf8')).join('\n');
}

// The files of the batch on the FTP server, relative to its folder there.
export function deliveredFiles(road, batch) {
  const folder = path.join(road.ftp.root, road.area, batch);
  return filesBelow(folder).map((file) => path.relative(folder, file)).sort();
}

// Waits until the output server has exported the batch; its state.
export async function exported(road, batch) {
  const rows = await eventually(() => batchesOf(road.station, road.jobId).filter((row) => row[0] === batch),
    (found) => found.length === 1 && ['exported', 'export_error_status'].includes(found[0][1]), 'the export', 180);
  return rows[0][1];
}

// The export report of the batch as the dashboard's export list shows it.
export async function exportReport(road, batch) {
  const page = await openAsAdmin(road.web, '/Dashboard', 'qmk_dashboard_refresh');
  await chooseOption(page, 'for_export', { waitFor: 'dashboard_export_text' });
  const row = named(page, 'dashboard_content').locator('tr', { hasText: batch });
  await assertVisible(row, 'the exported batch');
  const style = await row.getAttribute('class');
  await saveScreenshot(page, 'road-dashboard-export');
  const link = row.locator('[data-name="dashboard_export_report"]');
  await assertVisible(link, 'the report link');
  await link.click();
  const dialog = page.locator('.modal', { hasText: 'Informe de salida' });
  await dialog.waitFor();
  const text = await dialog.locator('textarea').inputValue();
  await page.context().close();
  return { style, text };
}

// The state the batch list shows for the batch.
export async function listedState(road, batch) {
  const page = await openAsAdmin(road.web, '/Batches', 'batches_grid');
  await named(page, 'batches_search').fill(batch);
  const row = named(page, 'batches_grid').locator('[data-r]')
    .filter({ has: page.locator('[data-c="1"]', { hasText: new RegExp(`^\\s*${batch}\\s*$`) }) });
  await assertVisible(row.locator('[data-c="1"]'), 'the batch in the list');
  await saveScreenshot(page, 'road-batches');
  const state = (await row.locator('[data-c="8"]').textContent()).trim();
  await page.context().close();
  return state;
}

// The activities logged for the batch's id, oldest first, without repeats.
export function batchActivities(road, batch) {
  const rows = road.station.query('SELECT a.activity FROM qmv_user_activity a JOIN qmv_batches_status b ' +
    `ON b.id_batch = a.to_obj_id WHERE b.batch_name = '${batch}' ORDER BY a.id`);
  return [...new Set(rows.map((row) => row[0]))];
}

// The output server has delivered the batch of `pages` pages: its files on the FTP server
// under the configured names, the export report on the dashboard, the exported state in the
// batch list and the batch's road in the activity log. Resolves to the activities.
export async function assertDelivered(road, batch, pages) {
  assert.equal(await exported(road, batch), 'exported');
  const files = deliveredFiles(road, batch);
  assert.equal(files.length, pages, JSON.stringify(files));
  for (const file of files) assert.match(file, /^pagina(_\d+)?\.\w+$/);
  const report = await exportReport(road, batch);
  assert.equal(report.style, 'success');
  assert.match(report.text, /sent as/);
  assert.equal(await listedState(road, batch), 'exported');
  return batchActivities(road, batch);
}
