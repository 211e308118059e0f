// Shared by the tests of the verification workspace on varn_qmv: the workspace's test-data
// program and a batch opened from a user's one-time action link.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { startBrowser } from './helpers.mjs';
import { makeDataFolder, startProgram, testData } from './qmv-helpers.mjs';

// Runs the workspace's test-data program of the build on the data folder; returns the last
// line it prints (the batch key).
export function verifyData(data, ...args) {
  const program = path.join(path.dirname(process.env.WEBUI_DOCROOT), 'programs', 'varn_verify_testdata');
  return execFileSync(program, args, { env: { ...process.env, ...data.env }, encoding: 'utf8' }).trim().split('\n').pop();
}

export function named(page, name) {
  return page.locator(`[data-name="${name}"]`);
}

// A new browser session opened on a one-time link of the user for the batch.
export async function openBatch(browser, server, data, user, key,
  { action = 'batch_index', viewport, locale = 'en-GB' } = {}) {
  const code = testData(data, 'acc', action, user, key);
  const context = await browser.newContext({ locale, ...(viewport ? { viewport } : {}) });
  const page = await context.newPage();
  await page.goto(server.url + '?acc=' + code);
  return page;
}

// A test file's own data folder, server and browser over a fixture of the test-data program
// (`fixture` its option, for the user given): `open(body)` runs `body` on the workspace opened
// on the fixture's batch once `field` shows. The folder, server and browser go after the file.
export function useWorkspaceFixture(test, fixture, user, password, userType, field) {
  const data = makeDataFolder();
  const shared = { data, server: null, browser: null, batchKey: null };
  test.before(async () => {
    shared.server = await startProgram(data);
    shared.browser = await startBrowser();
    shared.batchKey = verifyData(data, fixture, user, password, userType);
  });
  test.after(async () => {
    if (shared.browser) await shared.browser.close();
    if (shared.server) await shared.server.stop();
    data.remove();
  });
  shared.open = (body) => withOpenWorkspace(shared.browser, shared.server, data, user, shared.batchKey, field, body);
  return shared;
}

// The text of the batch's newest document tree on disk.
export function newestTree(data, batch) {
  const folder = path.join(data.env.VARN_DATA_DIR, 'batches', 'Facturas', batch);
  const trees = readdirSync(folder).filter((name) => /^tree\.\d+\.xml$/.test(name)).sort();
  return readFileSync(path.join(folder, trees[trees.length - 1]), 'utf8');
}

// What `read` gives once it equals `expected` (the server writes on the change's request);
// what it gave last when that never came.
export async function until(read, expected) {
  const deadline = Date.now() + 15000;
  let value = read();
  while (JSON.stringify(value) !== JSON.stringify(expected) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    value = read();
  }
  return value;
}

// Runs `body` on the workspace opened for the user once `field` shows, and leaves it
// (checking the batch in and saving its tree) however the body ends. `options` go to openBatch.
export async function withOpenWorkspace(browser, server, data, user, key, field, body, options = {}) {
  const page = await openBatch(browser, server, data, user, key, options);
  try {
    await named(page, 'qmk_main_toolbar').waitFor({ timeout: 30000 });
    await named(page, field).waitFor();
    await body(page);
  } finally {
    await page.keyboard.press('Escape').catch(() => {});
    await named(page, 'qmk_btn_home').click({ timeout: 5000 }).catch(() => {});
    await named(page, 'qmk_error_screen').waitFor({ timeout: 10000 }).catch(() => {});
    await page.context().close();
  }
}

// The page the canvas shows once its engine has the image: the page's guid and the image's
// address, looked up afresh on each try (a redraw replaces the canvas's element). `within`:
// a selector of the canvas's container ("" for the whole page).
export async function shownPage(page, within = '') {
  const found = await page.waitForFunction((scope) => {
    const element = document.querySelector(`${scope} [data-name="qmk_imagew_canvas"]`);
    const engine = window.qmk_imagew_canvas_engine;
    if (!element || !engine || !element.getAttribute('data-page')) return null;
    const state = engine.state(element.id);
    if (state.waiting || !state.image_width) return null;
    return { guid: element.getAttribute('data-page'), src: engine.image(element.id) };
  }, within);
  return found.jsonValue();
}

// The message box that shows `text`, answered with `button` once it stands.
export async function answerBox(page, text, button) {
  const box = page.locator('.webui-dialog .modal-content:visible').filter({ hasText: text });
  await box.waitFor({ timeout: 60000 });
  await box.getByRole('button', { name: button, exact: true }).click();
  await box.waitFor({ state: 'detached' });
}

// The canvas's engine view: its element id, state, highlight and the page shown.
export async function view(page) {
  const handle = await page.waitForFunction(() => {
    const element = document.querySelector('[data-name="qmk_imagew_canvas"]');
    const engine = window.qmk_imagew_canvas_engine;
    if (!element || !engine) return null;
    const state = engine.state(element.id);
    if (state.waiting || !state.image_width) return null;
    return { id: element.id, guid: element.getAttribute('data-page'), state, highlight: engine.highlight(element.id),
      buttons: engine.buttons(element.id) };
  });
  return handle.jsonValue();
}

// Clicks a button the engine drew on the page (found by its code). The buttons come with the
// redraw that follows the page's loading, a moment after the page itself: the click waits
// for this one.
export async function clickCanvasButton(page, code) {
  const shown = await view(page);
  const drawn = await page
    .waitForFunction(
      ({ id, wanted }) => window.qmk_imagew_canvas_engine.buttons(id).find((candidate) => candidate.obj_code === wanted),
      { id: shown.id, wanted: code },
      { timeout: 10000 },
    )
    .catch(() => null);
  if (!drawn) throw new Error(`the canvas shows no "${code}" button`);
  const button = await drawn.jsonValue();
  const box = await page.locator(`#pl_c${shown.id}`).boundingBox();
  await page.mouse.click(box.x + (button.ptrect.x + button.ptrect.sx) / 2, box.y + (button.ptrect.y + button.ptrect.sy) / 2);
}

// A point of the page image (pixels) on the screen.
async function screenPoint(page, x, y) {
  const shown = await view(page);
  const box = await page.locator(`#pl_c${shown.id}`).boundingBox();
  return { x: box.x + shown.state.xoff + x * shown.state.zoom, y: box.y + shown.state.yoff + y * shown.state.zoom };
}

// Drags over the page from one image point to another, as the operator draws an area.
export async function drag(page, from, to) {
  const a = await screenPoint(page, from[0], from[1]);
  const b = await screenPoint(page, to[0], to[1]);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps: 6 });
  await page.mouse.up();
}

// The trigger tree's rows as "text icon" (the icon's file name), in drawing order.
export function triggerTreeRows(page) {
  return named(page, 'qmk_trigger_tree').locator('.webui-tree-node').evaluateAll((rows) => rows.map((row) => {
    const cell = row.querySelector('[data-c="0"]');
    const icon = cell.querySelector('img');
    return `${cell.textContent.trim()} ${icon ? icon.getAttribute('src').split('/').pop() : ''}`.trim();
  }));
}

// Before the file's tests: varn_qmv on a fresh data folder, a browser and the fixture made by
// verifyData with `fixture`; after them all stopped and removed. The returned object holds
// `data` at once, `server`, `browser` and the fixture's batch `key` once started.
export function useWorkspaceServer(test, ...fixture) {
  const context = { data: makeDataFolder() };
  test.before(async () => {
    context.server = await startProgram(context.data);
    context.browser = await startBrowser();
    context.key = verifyData(context.data, ...fixture);
  });
  test.after(async () => {
    if (context.browser) await context.browser.close();
    if (context.server) await context.server.stop();
    context.data.remove();
  });
  return context;
}
