// What the dashboard's browser tests share: the test-data program, signing in to the
// dashboard, choosing an option and reading its list.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { widget as named } from './helpers.mjs';
import { signIn } from './qmv-helpers.mjs';

export const PASSWORD = 'Dash-pass-1';

export function dashboardData(data, ...args) {
  const program = path.join(path.dirname(process.env.WEBUI_DOCROOT), 'programs', 'varn_dashboard_testdata');
  return execFileSync(program, args, { env: { ...process.env, ...data.env }, encoding: 'utf8' });
}

export async function openDashboard(run, user, viewport = { width: 1280, height: 720 }) {
  const context = await run.browser.newContext({ locale: 'es-ES', viewport });
  const page = await context.newPage();
  await page.goto(run.server.url);
  await signIn(page, user, PASSWORD);
  await named(page, 'qmk_dashboard_refresh').waitFor();
  return page;
}

export async function counter(page, key) {
  return (await named(page, `dashboard_count_${key}`).textContent()).trim();
}

export function titles(page) {
  return named(page, 'dashboard_content').locator('[data-name="dashboard_batch_title"]');
}

// The title of one batch of the list shown.
export function titleOf(page, batch) {
  return titles(page).filter({ hasText: new RegExp(`^\\s*${batch}\\s*$`) });
}

// The row marked and its list drawn come in one answer, so the marked row tells the list is
// the new one. A list already open (the remembered option) is not asked for again, as a
// second drawing would replace the search box under the test's keys.
export async function chooseOption(page, key, { waitFor = 'dashboard_search' } = {}) {
  const marked = named(page, 'dashboard_options').locator(`tr.success [data-name="dashboard_option_${key}"]`);
  if (await marked.count() === 0) await named(page, `dashboard_option_${key}`).click();
  await marked.waitFor();
  await named(page, waitFor).first().waitFor();
}

// The batch titles of a dashboard list once it is shown; none when the dashboard offers no such
// list (it offers one only while it has entries).
export async function listed(page, option) {
  await named(page, 'dashboard_options').waitFor();
  if (await named(page, `dashboard_option_${option}`).count() === 0) return [];
  await chooseOption(page, option);
  return titles(page).allTextContents();
}

// The whole text, then a key to send it: the list drawn again after a key replaces the box,
// which would drop keys typed meanwhile.
export async function search(page, text) {
  await named(page, 'dashboard_search').fill(text);
  await named(page, 'dashboard_search').press('End');
}
