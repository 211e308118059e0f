// The page canvas's browser engine on the canvas's test server: two canvases of one page keep
// their own state, sectors zoom by the engine's table, the browser's own menu never opens, and
// the operator's mouse work goes back as the engine's message texts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WINDOW_SIZES, saveScreenshot, signInAs, useTestServer, widget } from './helpers.mjs';
import { startSessionTestServer } from './test-server.mjs';

const context = useTestServer(test, () => startSessionTestServer(['webserver', 'canvas', 'canvas_test_server'], {
  prefix: 'varn-canvas-',
  name: 'canvas test server',
  timeout: 20000,
}));

// The engine's state of a canvas once its page is drawn.
async function drawn(page, name) {
  const handle = await page.waitForFunction((objectName) => {
    const element = document.querySelector(`[data-name="${objectName}"]`);
    const engine = window.qmk_imagew_canvas_engine;
    if (!element || !engine) return null;
    const state = engine.state(element.id);
    if (state.waiting || !state.image_width || !state.canvas_width) return null;
    return { id: element.id, state, objects: engine.objects(element.id) };
  }, name);
  return handle.jsonValue();
}

// The texts the canvases send on their scripted signal, in order.
function messages(page) {
  const sent = [];
  page.on('request', (request) => {
    const body = request.postData();
    if (!body) return;
    const form = new URLSearchParams(body);
    if (form.get('_s') === 'js:onMouseAreaSelectedSignal') sent.push(form.get('_a0'));
  });
  return sent;
}

async function signIn() {
  return signInAs(context, 'ana', (page) => widget(page, 'canvas2'), { viewport: WINDOW_SIZES[0] });
}

test('two canvases keep their own pages and zooms; sectors follow the table', async () => {
  const { page, close } = await signIn();
  const first = await drawn(page, 'canvas1');
  const second = await drawn(page, 'canvas2');
  assert.notEqual(first.id, second.id);
  assert.deepEqual([first.state.image_width, second.state.image_width], [1000, 1600]);
  assert.deepEqual([first.objects.length, second.objects.length], [1, 1]);
  // 600 x 400 canvases: the width's zoom z is 0.6 for the first page.
  await widget(page, 'sector_5').click();
  await page.waitForFunction((id) => window.qmk_imagew_canvas_engine.state(id).current_zoom === -5, first.id);
  const five = (await drawn(page, 'canvas1')).state;
  const z = 600 / 1000;
  assert.ok(Math.abs(five.zoom - 1.4 * z) < 1e-9, `zoom ${five.zoom}`);
  assert.ok(Math.abs(five.xoff - -(1000 / 2) * five.zoom) < 1e-9, `xoff ${five.xoff}`);
  assert.ok(Math.abs(five.yoff - -(1400 / 3) * five.zoom) < 1e-9, `yoff ${five.yoff}`);
  await widget(page, 'sector_3').click();
  await page.waitForFunction((id) => window.qmk_imagew_canvas_engine.state(id).current_zoom === -3, first.id);
  const three = (await drawn(page, 'canvas1')).state;
  assert.ok(Math.abs(three.zoom - z) < 1e-9);
  assert.equal(three.xoff, 0);
  assert.ok(Math.abs(three.yoff - -(1400 - 1400 / 3) * z) < 1e-9, `yoff ${three.yoff}`);
  // The second canvas kept its own view.
  assert.deepEqual((await drawn(page, 'canvas2')).state.zoom, second.state.zoom);
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    await saveScreenshot(page, 'canvas-engine');
  }
  await close();
});

test('clicks, areas, buttons and right clicks go back as the engine\'s texts', async () => {
  const { page, close } = await signIn();
  const sent = messages(page);
  // The first paint with the page loaded fits it to the width.
  const id = await widget(page, 'canvas1').getAttribute('id');
  await page.waitForFunction((canvas) => window.qmk_imagew_canvas_engine.state(canvas).current_zoom === 1, id);
  const view = await drawn(page, 'canvas1');
  const overlay = page.locator('#pl_c' + view.id);
  const box = await overlay.boundingBox();
  const at = (x, y) => ({ x: box.x + view.state.xoff + x * view.state.zoom, y: box.y + view.state.yoff + y * view.state.zoom });
  const prevented = await overlay.evaluate((element) => {
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    element.dispatchEvent(event);
    return event.defaultPrevented;
  });
  assert.equal(prevented, true, 'the browser\'s own menu stays shut');

  // A click on paper, a drag, a click on the zone (its select button), a right click.
  const paper = at(800, 600);
  await page.mouse.click(paper.x, paper.y);
  const from = at(700, 100), to = at(900, 300);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 4 });
  await page.mouse.up();
  const inZone = at(400, 500);  // the zone: (200,400)-(600,600)
  await page.mouse.click(inZone.x, inZone.y);
  await page.mouse.click(paper.x, paper.y, { button: 'right' });
  // The zone's select button makes the server select it; the browser answers with OBJSEL.
  const deadline = Date.now() + 10000;
  while (sent.length < 5 && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 50));
  assert.ok(sent.includes('OBJSEL,ZONE-1'), sent.join('\n'));
  sent.splice(sent.indexOf('OBJSEL,ZONE-1'), 1);
  assert.equal(sent.length, 4, sent.join('\n'));
  const numbers = (text) => text.split(',').slice(1).map(Number);
  assert.match(sent[0], /^LCLICK,/);
  numbers(sent[0]).forEach((v, i) => assert.ok(Math.abs(v - [800, 600][i]) < 2, sent[0]));
  assert.match(sent[1], /^AREASEL,/);
  numbers(sent[1]).forEach((v, i) => assert.ok(Math.abs(v - [700, 100, 900, 300][i]) < 2, sent[1]));
  assert.match(sent[2], /^OBJOPER,ZONE-1,sel,1,/);
  // Viewport coordinates, not image ones.
  assert.match(sent[3], /^RCLICK,/);
  numbers(sent[3]).forEach((v, i) => assert.ok(Math.abs(v - [paper.x, paper.y][i]) < 1, sent[3]));
  await close();
});
