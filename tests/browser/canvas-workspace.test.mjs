// The page canvas in the workspace ("/IndexView"), on the canvas's fixture batch (see
// programs/tests/canvas_testdata.h): each page drawn by the browser engine with its words,
// the zones its page rules give and its calibration; the toolbar's and the wheel's zoom; nothing
// at all (no wait icon, no buttons) for a page that cannot be shown.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import path from 'node:path';
import { WINDOW_SIZES, saveScreenshot, startBrowser } from './helpers.mjs';
import { makeDataFolder, startProgram } from './qmv-helpers.mjs';
import { clickCanvasButton, named, newestTree as newestTreeOf, openBatch, until, verifyData } from './verify-workspace-helpers.mjs';

const data = makeDataFolder();
let server;
let browser;
let batchKey;

test.before(async () => {
  server = await startProgram(data);
  browser = await startBrowser();
  batchKey = verifyData(data, '--canvas', 'ana', 'Ana-pass-1');
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  data.remove();
});

// The calibration files left in the batch's folders.
function calibrationFiles() {
  const found = [];
  const walk = (folder) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      if (entry.isDirectory()) walk(path.join(folder, entry.name));
      else if (entry.name.endsWith('.esm.xml')) found.push(entry.name);
    }
  };
  walk(path.join(data.env.VARN_DATA_DIR, 'batches', 'Facturas', 'LIENZO'));
  return found;
}

function newestTree() {
  return newestTreeOf(data, 'LIENZO');
}

// The engine's view of the canvas once it shows the page with that guid (any page when none
// is given), with the page's objects and words.
async function shown(page, guid = null) {
  const handle = await page.waitForFunction((expected) => {
    const element = document.querySelector('[data-name="qmk_imagew_canvas"]');
    const engine = window.qmk_imagew_canvas_engine;
    if (!element || !engine) return null;
    const guidNow = element.getAttribute('data-page');
    if (!guidNow || (expected && guidNow !== expected)) return null;
    const state = engine.state(element.id);
    if (state.waiting || !state.image_width || !state.canvas_width) return null;
    return { id: element.id, guid: guidNow, state, objects: engine.objects(element.id), words: engine.words(element.id),
      src: engine.image(element.id) };
  }, guid, { timeout: 20000 });
  return handle.jsonValue();
}

// The engine without a page to show after the canvas moved on from `previous`: it draws
// nothing, neither a wait icon nor its zoom and scroll buttons.
async function showsNothing(page, previous) {
  await page.waitForFunction((before) => {
    const element = document.querySelector('[data-name="qmk_imagew_canvas"]');
    const engine = window.qmk_imagew_canvas_engine;
    if (!element || !engine || element.getAttribute('data-page') === before) return false;
    const state = engine.state(element.id);
    if (!state.waiting || state.loading || engine.buttons(element.id).length) return false;
    // Drawn afresh on the next frame: blank then, the painted page and the overlay alike.
    const blank = (canvas) => canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data
      .every((value, index) => index % 4 !== 3 || value === 0);
    return blank(document.getElementById('c' + element.id)) && blank(document.getElementById('pl_c' + element.id));
  }, previous, { timeout: 20000 });
}

async function showThumb(page, index, previous) {
  await named(page, `thumb-${index}`).click();
  await page.waitForFunction((before) => document.querySelector('[data-name="qmk_imagew_canvas"]')
    .getAttribute('data-page') !== before, previous);
}

// Leaves the workspace (the batch is checked in) and closes the browser session.
async function leave(page) {
  await named(page, 'qmk_btn_home').click();
  await named(page, 'qmk_error_screen').waitFor();
  await page.context().close();
}

const zoneNames = (view) => view.objects.filter((o) => o.t === '1').map((o) => o.lab).sort();
const zone = (view, name) => view.objects.find((o) => o.t === '1' && o.lab === name);

// The painted canvas's pixel at a point of the image.
function pixelAt(page, view, x, y) {
  return page.evaluate(([id, px, py]) => {
    const engine = window.qmk_imagew_canvas_engine;
    const s = engine.state(id);
    const canvas = document.getElementById('c' + id);
    const data = canvas.getContext('2d').getImageData(Math.round(s.xoff + px * s.zoom), Math.round(s.yoff + py * s.zoom),
      1, 1).data;
    return [data[0], data[1], data[2]];
  }, [view.id, x, y]);
}

// The viewport point of an image point of the canvas.
async function viewportPoint(page, view, x, y) {
  const box = await page.locator('#pl_c' + view.id).boundingBox();
  const s = (await shown(page, view.guid)).state;
  return { x: box.x + s.xoff + x * s.zoom, y: box.y + s.yoff + y * s.zoom };
}

test('each page is drawn with its resource, its words and the zones of its page rules', async () => {
  const page = await openBatch(browser, server, data, 'ana', batchKey);
  const types = new Map();
  page.on('response', (response) => {
    if (response.url().includes('/_res/')) types.set(response.url(), response.headers()['content-type']);
  });
  await named(page, 'qmk_main_toolbar').waitFor({ timeout: 30000 });

  // Page 1 of 3, the G4 TIFF at 200 dpi: fitted to the canvas's width, black where it is black.
  const first = await shown(page);
  assert.equal(first.state.image_width, 1700);
  assert.equal(first.state.xres, 200);
  const fit = first.state.canvas_width / 1700;
  assert.ok(Math.abs(first.state.zoom - fit) < 1e-9, `zoom ${first.state.zoom} fits ${fit}`);
  assert.equal(first.state.current_zoom, 1);
  await page.waitForFunction((id) => document.getElementById('c' + id).getContext('2d')
    .getImageData(0, 0, 1, 1) !== null, first.id);
  const dark = await pixelAt(page, first, 450, 400);
  assert.ok(dark.every((v) => v < 80), `black area drawn: ${dark}`);
  const light = await pixelAt(page, first, 1200, 600);
  assert.ok(light.every((v) => v > 200), `white paper drawn: ${light}`);
  assert.deepEqual(zoneNames(first), ['Cero', 'Enlazada', 'Extremos', 'Todas']);
  // The linked zone's trigger was found on this page; the trigger's found text widened by 2.
  assert.equal(String(zone(first, 'Enlazada').linktook), '1');
  const trigger = first.objects.find((o) => o.t === '5');
  assert.deepEqual([trigger.lab, trigger.tx, trigger.ty, trigger.tsx, trigger.tsy], ['NIF', 391, 98, 495, 152]);
  assert.deepEqual(first.words.map((w) => w.t), ['FACTURA', 'NIF', 'TOTAL']);
  // 10 mm at 200 dpi: 78 pixels (78.74 cut).
  assert.deepEqual([zone(first, 'Cero').x, zone(first, 'Cero').y], [78, 78]);

  // The word under the pointer becomes the engine's caption.
  const word = await viewportPoint(page, first, 400, 140);
  await page.mouse.move(word.x, word.y);
  await page.waitForFunction((id) => window.qmk_imagew_canvas_engine.state(id).word_caption === 'FACTURA', first.id);
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    await page.mouse.move(word.x - 1, word.y);
    await saveScreenshot(page, 'canvas-workspace-page1');
  }
  await page.setViewportSize(WINDOW_SIZES[0]);

  // Page 2, the colour JPEG without a resolution: at 200 dpi, the middle page's zones.
  await showThumb(page, 1, first.guid);
  const second = await shown(page);
  assert.equal(second.state.xres, 200);
  assert.deepEqual(zoneNames(second), ['Enlazada', 'MenosDos', 'Todas']);
  assert.equal(String(zone(second, 'Enlazada').linktook), '0');
  assert.equal(second.objects.filter((o) => o.t === '5').length, 0);
  const red = await pixelAt(page, second, 250, 200);
  assert.ok(red[0] > 100 && red[2] < 60, `colour drawn: ${red}`);

  // Page 3, the colour PNG at 150 dpi: the last page's zones; its empty calibration is gone.
  assert.equal(calibrationFiles().length, 2);
  await showThumb(page, 2, second.guid);
  const third = await shown(page);
  assert.equal(third.state.xres, 150);
  assert.deepEqual(zoneNames(third), ['Enlazada', 'Extremos', 'Todas', 'Uno']);
  assert.equal(await until(() => calibrationFiles().length, 1), 1);

  // Document 2, one page calibrated 100 pixels to the right: zones without linked triggers
  // move, the linked one stays; a one-page document is its first and its last page.
  await showThumb(page, 3, third.guid);
  const calibrated = await shown(page);
  assert.deepEqual(zoneNames(calibrated), ['Cero', 'Enlazada', 'Extremos', 'Todas', 'Uno']);
  const own = Math.trunc((50 * 100) / 25.4);
  assert.equal(zone(calibrated, 'Todas').x, own + 100);
  assert.equal(zone(calibrated, 'Enlazada').x, own);

  // Document 3: a page whose file is gone and one that is not an image show nothing.
  await showThumb(page, 4, calibrated.guid);
  await showsNothing(page, calibrated.guid);
  const gone = await named(page, 'qmk_imagew_canvas').getAttribute('data-page');
  await showThumb(page, 5, gone);
  await showsNothing(page, gone);

  // One resource per page: the bilevel page as PNG, the colour pages as JPEG.
  assert.deepEqual([first, second, third, calibrated].map((view) => types.get(view.src)),
    ['image/png', 'image/jpeg', 'image/jpeg', 'image/jpeg']);
  await leave(page);
  // The page without its file was marked viewed all the same (the tree saved on leaving).
  const viewed = new RegExp(`<page guid="${gone}"[^>]*>(?:(?!</page>).)*<f n="sys_web_viewed">1</f>`, 's');
  assert.match(newestTree(), viewed);
});

test('the toolbar zooms to the width and the wheel keeps the point under the pointer', async () => {
  const page = await openBatch(browser, server, data, 'ana', batchKey);
  await named(page, 'qmk_main_toolbar').waitFor({ timeout: 30000 });
  const view = await shown(page);
  await clickCanvasButton(page, 'zoomw');
  await page.waitForFunction((id) => window.qmk_imagew_canvas_engine.state(id).current_zoom === 1, view.id);
  const width = (await shown(page, view.guid)).state;
  assert.ok(Math.abs(width.zoom - width.canvas_width / width.image_width) < 1e-9, `zoom ${width.zoom}`);
  assert.deepEqual([width.xoff, width.yoff], [0, 0]);

  const point = await viewportPoint(page, view, 450, 400);
  await page.mouse.move(point.x, point.y);
  await page.mouse.wheel(0, -100);
  await page.waitForFunction((id) => window.qmk_imagew_canvas_engine.state(id).current_zoom === 2, view.id);
  const wheeled = (await shown(page, view.guid)).state;
  assert.ok(Math.abs(wheeled.zoom - width.zoom * 1.1) < 1e-9);
  const after = await viewportPoint(page, view, 450, 400);
  assert.ok(Math.abs(after.x - point.x) < 0.5 && Math.abs(after.y - point.y) < 0.5,
    `point stays: ${JSON.stringify(point)} ${JSON.stringify(after)}`);

  // "zoomh" fits the whole page again; "scrollB" moves the view up by a tenth of the page.
  await clickCanvasButton(page, 'zoomh');
  await page.waitForFunction((id) => window.qmk_imagew_canvas_engine.state(id).current_zoom === 0, view.id);
  const whole = (await shown(page, view.guid)).state;
  await clickCanvasButton(page, 'scrollB');
  await page.waitForFunction(([id, yoff]) => window.qmk_imagew_canvas_engine.state(id).yoff !== yoff,
    [view.id, whole.yoff]);
  const scrolled = (await shown(page, view.guid)).state;
  assert.ok(Math.abs(scrolled.yoff - (whole.yoff - (2200 / 10) * whole.zoom)) < 1e-6, `yoff ${scrolled.yoff}`);
  await leave(page);
});
