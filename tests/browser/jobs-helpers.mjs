// Shared by the job list's browser tests: signing in at "/Jobs", the tree of linked jobs
// with their page items, and choosing a job's page.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { WINDOW_SIZES, assertScreen, saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, query, signIn } from './qmv-helpers.mjs';
import { buildPath } from './test-server.mjs';

export const PAGE_ITEMS = ['Configuración', 'Flujo trabajo', 'Usuarios', 'Campos', 'Claves maestras',
  'Tipos de documento', 'Tipos XLS', 'Notificaciones', 'Entrada', 'Opciones de proceso',
  'Entrada de datos y corrección', 'Opciones de salida', 'Estadísticas'];

// What shows once a page item's page is there: the built pages by name, the others' title.
const BUILT_PAGES = {
  Configuración: 'jobcfg_settings',
  'Flujo trabajo': 'jobcfg_flow',
  Campos: 'jobcfg_fields',
  Entrada: 'jobcfg_input',
  'Opciones de proceso': 'jobcfg_proc',
  'Entrada de datos y corrección': 'jobcfg_manindex',
  'Opciones de salida': 'jobcfg_output',
  Usuarios: 'jobcfg_users_hint',
  Notificaciones: 'jobcfg_notifications',
  Estadísticas: 'jobcfg_stats_toolbar',
  'Tipos de documento': 'doctypes_table',
  'Tipos XLS': 'doctypes_xls_headers',
  'Claves maestras': 'masterkeys_keys',
};

export async function openJobs(run, user = 'admin', password = ADMIN_PASSWORD,
  viewport = { width: 1280, height: 720 }) {
  const context = await run.browser.newContext({ locale: 'es-ES', viewport });
  const page = await context.newPage();
  await page.goto(run.server.url + '?_=/Jobs');
  await signIn(page, user, password);
  await named(page, 'qmk_header').waitFor();
  return page;
}

export function tree(page) {
  return named(page, 'jobscfg_tree');
}

// The node of the tree (or of `view`) whose own text is `text`.
export function node(view, text) {
  return view.locator('.webui-tree-node', { has: view.page().locator(`[data-c="0"]:text-is("${text}")`) });
}

export async function nodeTexts(view) {
  return view.locator('.webui-tree-node [data-c="0"]').allTextContents();
}

export async function expand(page, job) {
  await node(tree(page), job).locator('.webui-tree-toggle').click();
  await node(tree(page), PAGE_ITEMS[12]).first().waitFor();
}

// The page item `item` under the job `job` (the job expanded alone), once its page shows.
export async function choose(page, job, item) {
  const texts = await nodeTexts(tree(page));
  const at = texts.indexOf(job) + 1 + PAGE_ITEMS.indexOf(item);
  await tree(page).locator('.webui-tree-node').nth(at).locator('[data-c="0"]').click();
  if (BUILT_PAGES[item]) await named(page, BUILT_PAGES[item]).waitFor();
  else await named(page, 'qmk_screen_title').filter({ hasText: item }).waitFor();
}

// At each window size of the job list (1280×720, 1920×1080): a screenshot `name`, and the
// regions (name → locator) visible, sized and apart.
export async function checkSizes(page, name, regions) {
  for (const size of WINDOW_SIZES.filter((s) => s.width !== 1400)) {
    await page.setViewportSize(size);
    await saveScreenshot(page, name);
    await assertScreen(page, regions, { fill: false });
  }
}

// Waits until `read()` gives `value` (the server stores a change in the request of the change);
// returns what it gives last.
export async function until(read, value) {
  for (let i = 0; i < 100 && read() !== value; i += 1) await new Promise((r) => setTimeout(r, 50));
  return read();
}

export function dialogWithTitle(page, title) {
  return page.locator('.modal', { has: page.locator(`.modal-title:text-is("${title}")`) });
}

// The middle of an element once it stands on the page: a table redrawn after a click is
// briefly without its rows, so the box is read again until there is one.
export async function center(locator) {
  for (;;) {
    await locator.waitFor();
    const box = await locator.boundingBox();
    if (box) return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  }
}

export async function drag(page, from, to) {
  const start = await center(from);
  const end = await center(to);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(end.x, end.y, { steps: 8 });
  await page.mouse.up();
}

// The job's stored parameters (key → value) in the data folder's database.
export function jobParams(data, jobId) {
  return Object.fromEntries(query(data, `SELECT property, value FROM qmv_job_params WHERE id_job = '${jobId}'`));
}

// The descriptions of the job's "JobSettingsChanged" entries (code 1, object type "job"), oldest first.
export function jobSettingEntries(data, jobId) {
  return query(data, "SELECT Description FROM qmv_user_activity WHERE activity = 'JobSettingsChanged' " +
    `AND to_obj_id = '${jobId}' AND code = 1 AND to_obj_type = 'job' ORDER BY id`).map((row) => row[0]);
}

// The text of the job's job_config.xml in the data folder.
export function jobConfigText(data, job) {
  return readFileSync(path.join(data.env.VARN_DATA_DIR, 'jobs', job, 'job_config.xml'), 'utf8');
}

// A member of the job as its file holds it: a root attribute or a child element ("" empty).
export function jobMember(data, job, name) {
  const text = jobConfigText(data, job);
  const attribute = text.match(new RegExp(` ${name}="([^"]*)"`));
  if (attribute) return attribute[1];
  const child = text.match(new RegExp(`<${name}>([^<]*)</${name}>|<${name} />`));
  return child ? (child[1] ?? '') : undefined;
}

// Runs the output test-data helper (programs/varn_output_testdata) on the data folder and
// returns what it prints.
export function outputTestData(data, ...args) {
  return execFileSync(buildPath('programs/varn_output_testdata'), args, {
    env: { ...process.env, ...data.env },
    encoding: 'utf8',
  }).trim();
}
