// What the operator does on the page canvas means something on the server: a drawn area comes
// back in millimetres, the right click offers the zooms, resting on a zone shows its information
// popup, each mouse mode shows its cursor and caption, the pan mode drags the view, and the edit
// buttons' messages count only in edit mode. The canvas's test server lists the first canvas's
// signals in "signals".
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WINDOW_SIZES, assertMenuWhole, assertVisible, saveScreenshot, signInAs, useTestServer, widget }
  from './helpers.mjs';
import { startSessionTestServer } from './test-server.mjs';

const context = useTestServer(test, () => startSessionTestServer(['webserver', 'canvas', 'canvas_test_server'], {
  prefix: 'varn-canvas-messages-',
  name: 'canvas test server',
  timeout: 20000,
}));

// The first canvas once its page is fitted to the width: its id, state and a mapping from
// image pixels to page points.
async function fitted(page) {
  const id = await widget(page, 'canvas1').getAttribute('id');
  await page.waitForFunction((canvas) => {
    const state = window.qmk_imagew_canvas_engine.state(canvas);
    return !state.waiting && state.image_width && state.current_zoom === 1;
  }, id);
  const state = await page.evaluate((canvas) => window.qmk_imagew_canvas_engine.state(canvas), id);
  const box = await page.locator('#pl_c' + id).boundingBox();
  const at = (x, y) => ({ x: box.x + state.xoff + x * state.zoom, y: box.y + state.yoff + y * state.zoom });
  return { id, state, at };
}

async function signIn() {
  return signInAs(context, 'ana', (page) => widget(page, 'canvas1'), { viewport: WINDOW_SIZES[0] });
}

// The signals listed so far, once one matching `pattern` is there.
async function signalsUntil(page, pattern) {
  const list = widget(page, 'signals');
  await page.waitForFunction(([name, source]) => {
    const element = document.querySelector(`[data-name="${name}"]`);
    return element && new RegExp(source, 'm').test(element.textContent);
  }, ['signals', pattern.source]);
  return (await list.textContent()).split('\n').filter(Boolean);
}

// The texts the canvases send on their scripted signal, in order.
function messages(page) {
  const sent = [];
  page.on('request', (request) => {
    const form = new URLSearchParams(request.postData() || '');
    if (form.get('_s') === 'js:onMouseAreaSelectedSignal') sent.push(form.get('_a0'));
  });
  return sent;
}

async function drag(page, from, to) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 4 });
  await page.mouse.up();
}

test('a drawn area comes back in millimetres, a tiny one not; the right click offers both zooms', async () => {
  const { page, close } = await signIn();
  const { id, at } = await fitted(page);
  // 200 dpi: 700,100 to 900,300 pixels is 88.9,12.7 to 114.3,38.1 mm; drawn from its far corner.
  await drag(page, at(700, 550), at(701, 551));
  await drag(page, at(900, 300), at(700, 100));
  const lines = await signalsUntil(page, /^area /);
  const areas = lines.filter((line) => line.startsWith('area '));
  assert.equal(areas.length, 1, lines.join('\n'));
  areas[0].slice(5).split(',').map(Number).forEach((value, i) =>
    assert.ok(Math.abs(value - [88.9, 12.7, 114.3, 38.1][i]) < 0.4, areas[0]));
  // A click on the zone selects it; the browser's answer names its field.
  const zone = at(400, 500);
  await page.mouse.click(zone.x, zone.y);
  await signalsUntil(page, /^zone Importe$/);

  await widget(page, 'sector_5').click();
  await page.waitForFunction((canvas) => window.qmk_imagew_canvas_engine.state(canvas).current_zoom === -5, id);
  const box = await page.locator('#pl_c' + id).boundingBox();
  await page.mouse.click(box.x + 300, box.y + 200, { button: 'right' });
  const menu = page.locator('.webui-popup', { hasText: 'Fit width' });
  await assertMenuWhole(menu, 'the canvas\'s right-click menu');
  assert.deepEqual(await menu.locator('.dropdown-item').allTextContents(), ['Fit height', 'Fit width']);
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    await saveScreenshot(page, 'canvas-messages-menu');
  }
  await page.setViewportSize(WINDOW_SIZES[0]);
  await menu.locator('.dropdown-item', { hasText: 'Fit width' }).click();
  await page.waitForFunction((canvas) => window.qmk_imagew_canvas_engine.state(canvas).current_zoom === 1, id);
  await signalsUntil(page, /^right menu$/);
  await close();
});

test('resting on a zone shows its information popup, which closes by itself', async () => {
  const { page, close } = await signIn();
  const { at } = await fitted(page);
  const zone = at(400, 500);  // the zone: (200,400)-(600,600)
  await page.mouse.move(zone.x - 3, zone.y);
  await page.mouse.move(zone.x, zone.y);
  const popup = page.locator('.webui-popup', { hasText: 'Valor actual:' });
  await assertVisible(popup, 'the zone\'s information popup');
  const items = await popup.locator('.dropdown-item').allTextContents();
  assert.equal(items[0], 'Click para seleccionar: Importe');
  // The document's value is plain text in the popup.
  assert.ok(items.includes('Valor actual:1.234,56 <b>EUR</b>'), items.join('|'));
  assert.equal(await popup.locator('b').count(), 0);
  assert.ok(items.includes('Error en campo:'), items.join('|'));
  const popupBox = await popup.boundingBox();
  assert.ok(popupBox.y >= zone.y + 40, `the popup opens below the pointer: ${popupBox.y} ${zone.y}`);
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    await saveScreenshot(page, 'canvas-messages-tooltip');
  }
  await popup.waitFor({ state: 'hidden', timeout: 15000 });
  await close();
});

// The zone's icons lie on its area: they win, show their own tool tips and do their own work.
test('the zone\'s properties and anchor icons show their tool tips and do their work', async () => {
  const { page, close } = await signIn();
  const { id, at } = await fitted(page);
  const zone = at(400, 500);
  const box = await page.locator('#pl_c' + id).boundingBox();
  const icon = async (code) => {
    const handle = await page.waitForFunction(([canvas, wanted]) => window.qmk_imagew_canvas_engine.buttons(canvas)
      .find((button) => button.pid === 'ZONE-1' && button.obj_code === wanted), [id, code]);
    const { ptrect } = await handle.jsonValue();
    return { x: box.x + (ptrect.x + ptrect.sx) / 2, y: box.y + (ptrect.y + ptrect.sy) / 2 };
  };
  const cases = [
    ['ocrp', 'Click para ver propiedades OCR zona: Importe', /^properties ZONE-1 ocrp$/],
    ['trga', 'Click para añadir anclaje a: Importe', /^cursor 6$/],
  ];
  for (const [code, tip, signal] of cases) {
    // The engine lists an object's buttons as it draws them under the pointer.
    await page.mouse.move(zone.x + 1, zone.y);
    await page.mouse.move(zone.x, zone.y);
    const point = await icon(code);
    await page.mouse.move(point.x - 2, point.y);
    await page.mouse.move(point.x, point.y);
    const popup = page.locator('.webui-popup:visible').filter({ hasText: tip });
    await assertVisible(popup, `the tool tip of ${code}`);
    await saveScreenshot(page, `canvas-messages-icon-${code}`);
    await page.mouse.click(point.x, point.y);
    await signalsUntil(page, signal);
  }
  const lines = (await widget(page, 'signals').textContent()).split('\n');
  assert.ok(!lines.includes('zone Importe') || lines.indexOf('zone Importe') > lines.indexOf('properties ZONE-1 ocrp'),
    'the gear did not select the zone');
  await close();
});

test('each mouse mode shows its cursor and caption; the pan mode drags the view', async () => {
  const { page, close } = await signIn();
  const { id, at } = await fitted(page);
  const modes = [
    ['mode_1', 'qmv/icons/cur00001.cur', 'Mover zona de captura:'],
    ['mode_2', 'qmv/icons/cursor_textsel.cur', 'Seleccionar texto:'],
    ['mode_3', 'qmv/icons/cursor_triggersel.cur', 'Crear nuevo trigger:'],
    ['mode_6', 'qmv/icons_o/24x24/anchor.png',
      'Seleccione texto para el nuevo anclaje o seleccione un anclaje existente.'],
    ['mode_13', 'qmv/icons/cursor_itag.cur', 'Seleccionar texto I-Tag:'],
    ['mode_101', 'qmv/icons_o/24x24/arrow_barrier.png', 'Click en nueva posición cabecera'],
    ['mode_107', 'qmv/icons/cursor_h.cur', 'Arrastrar para mover la imagen.'],
  ];
  for (const [button, image, caption] of modes) {
    await widget(page, button).click();
    await page.waitForFunction(([canvas, text]) => window.qmk_imagew_canvas_engine.state(canvas).cursortext === text,
      [id, caption]);
    const cursor = await widget(page, 'canvas1').evaluate((element) => getComputedStyle(element).cursor);
    assert.ok(cursor.includes(image) && cursor.endsWith('crosshair'), `${button}: ${cursor}`);
    // The image is served (a PNG under its cursor name).
    const served = await page.evaluate(async (file) => (await fetch(file)).status, image);
    assert.equal(served, 200, image);
  }
  // The target shows in the captions that carry it.
  await widget(page, 'mode_2').click();
  await widget(page, 'target').click();
  await page.waitForFunction((canvas) =>
    window.qmk_imagew_canvas_engine.state(canvas).cursortext === 'Seleccionar texto:Importe total', id);

  await widget(page, 'mode_107').click();
  await page.waitForFunction((canvas) => window.qmk_imagew_canvas_engine.state(canvas).cursorActive === 'false', id);
  const before = await page.evaluate((canvas) => window.qmk_imagew_canvas_engine.state(canvas), id);
  await drag(page, at(500, 500), at(400, 400));
  const after = await page.evaluate((canvas) => window.qmk_imagew_canvas_engine.state(canvas), id);
  assert.ok(Math.abs(after.xoff - before.xoff + 100 * before.zoom) < 2, `${before.xoff} → ${after.xoff}`);
  assert.ok(Math.abs(after.yoff - before.yoff + 100 * before.zoom) < 2, `${before.yoff} → ${after.yoff}`);
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    await saveScreenshot(page, 'canvas-messages-pan');
  }
  // A pan draws no area; back in text mode the view works as before.
  await widget(page, 'mode_2').click();
  await page.waitForFunction((canvas) => window.qmk_imagew_canvas_engine.state(canvas).cursorActive === 'true', id);
  const lines = (await widget(page, 'signals').textContent()).split('\n');
  assert.ok(!lines.some((line) => line.startsWith('area ')), lines.join('\n'));
  assert.ok(lines.includes('cursor 107'), lines.join('\n'));
  await close();
});

test('without edit mode a properties message forged in the page does nothing', async () => {
  const { page, close } = await signIn();
  const { id } = await fitted(page);
  const forge = (text) => page.evaluate(([canvas, message]) =>
    window.webui.emit(document.getElementById(canvas), 'onMouseAreaSelectedSignal', message), [id, text]);
  await widget(page, 'edit_off').click();
  await forge('OBJOPER,ZONE-1,ocrp,1,5,5,300,500');
  await forge('LCLICK,200,200');
  let lines = await signalsUntil(page, /^click /);
  assert.ok(!lines.some((line) => line.startsWith('properties')), lines.join('\n'));
  await widget(page, 'edit_on').click();
  await forge('OBJOPER,ZONE-1,ocrp,1,5,5,300,500');
  lines = await signalsUntil(page, /^properties ZONE-1 ocrp$/);
  await close();
});

test('a capture-table module links through the bridge; its header button asks for the new header', async () => {
  const { page, close } = await signIn();
  const { id } = await fitted(page);
  await widget(page, 'edit_on').click();
  await widget(page, 'link_module').click();
  await signalsUntil(page, /^linked \{7E57C0DE-0000-4000-8000-000000000001\}$/);
  await page.waitForFunction((canvas) =>
    window.qmk_imagew_canvas_engine.objects(canvas).some((obj) => obj.t === '14' && obj.id === 'GRID-1'), id);
  // Linking again refreshes the registration.
  await widget(page, 'link_module').click();
  const lines = await signalsUntil(page, /^linked .*\n(.|\n)*^linked /);
  assert.equal(lines.filter((line) => line.startsWith('linked ')).length, 2);
  const table = (await page.evaluate((canvas) => window.qmk_imagew_canvas_engine.objects(canvas), id))
    .filter((obj) => obj.t === '14');
  assert.equal(table.length, 1, 'one table drawn once');
  assert.deepEqual(table[0].cols.map((col) => col[2]), ['Concepto', 'Importe']);
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    await saveScreenshot(page, 'canvas-messages-table');
  }
  await page.setViewportSize(WINDOW_SIZES[0]);
  // The header's bottom line is the header button.
  const box = await page.locator('#pl_c' + id).boundingBox();
  await page.mouse.move(box.x + 5, box.y + 200);
  const header = await page.evaluate((canvas) => window.qmk_imagew_canvas_engine.buttons(canvas)
    .find((button) => button.obj_code === 'xgrid_headmove'), id);
  assert.ok(header, 'the table has its header button');
  // Away from the column separators, which are buttons of their own.
  const x = box.x + header.ptrect.x + 20, y = box.y + (header.ptrect.y + header.ptrect.sy) / 2;
  await page.mouse.click(x, y);
  await page.waitForFunction((canvas) =>
    window.qmk_imagew_canvas_engine.state(canvas).cursortext === 'Click en nueva posición cabecera', id);
  const cursor = await widget(page, 'canvas1').evaluate((element) => getComputedStyle(element).cursor);
  assert.ok(cursor.includes('arrow_barrier.png'), cursor);
  await close();
});
