// The document-type viewer: the type's sample page fitted into the canvas with its one
// capture zone drawn over it; "Close" accepts, Escape rejects.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WINDOW_SIZES, saveScreenshot } from './helpers.mjs';
import { dialog, resultIs, signIn, useDialogsServer, widget } from './verify-dialogs-helpers.mjs';

const context = useDialogsServer(test);

// The engine's view of the viewer's canvas once it has drawn the sample page.
async function drawn(page) {
  const handle = await page.waitForFunction(() => {
    const element = document.querySelector('[data-name="doctype_viewer"] [data-name="qmk_imagew_canvas"]');
    const engine = window.qmk_imagew_canvas_engine;
    if (!element || !engine) return null;
    const state = engine.state(element.id);
    if (state.waiting || !state.image_width || !state.canvas_width) return null;
    return { id: element.id, state, objects: engine.objects(element.id) };
  });
  return handle.jsonValue();
}

// A pixel of the painted page ("c") or of the overlay ("pl_c") at a canvas point.
function pixel(page, view, layer, x, y) {
  return page.evaluate(([id, name, px, py]) => {
    const data = document.getElementById(name + id).getContext('2d').getImageData(px, py, 1, 1).data;
    return [data[0], data[1], data[2], data[3]];
  }, [view.id, layer, x, y]);
}

async function openViewer(page) {
  await widget(page, 'open_doctype').click();
  const box = dialog(page, 'doctype_viewer');
  await box.locator('[data-name="qmk_imagew_canvas"]').waitFor();
  return box;
}

test('the viewer shows the sample page with the one capture zone and closes with Close', async () => {
  const { page, close } = await signIn(context, 'ana');
  const box = await openViewer(page);
  assert.match(await widget(page, 'doctype_viewer').locator('.modal-title').textContent(), /^Document type: Factura$/);
  // The 400 x 300 page at 200 dpi fits the 640-pixel width: zoom 1.6; the zone
  // (100,50)-(300,100) lands at (160,80)-(480,160).
  const view = await drawn(page);
  assert.equal(view.state.zoom, 640 / 400);
  const zones = view.objects.filter((o) => o.t === '1');
  assert.deepEqual(zones.map((o) => o.lab), ['Importe']);
  const [z] = zones;
  assert.ok(Math.abs(z.x - 100) <= 1 && Math.abs(z.y - 50) <= 1 && Math.abs(z.sx - 200) <= 1 && Math.abs(z.sy - 50) <= 1,
    `zone ${JSON.stringify(z)}`);
  await page.waitForFunction((id) => {
    const canvas = document.getElementById('c' + id);
    return canvas.getContext('2d').getImageData(50, 400, 1, 1).data[3] === 255;
  }, view.id);
  assert.deepEqual(await pixel(page, view, 'c', 50, 400), [230, 230, 230, 255], 'page');
  assert.equal((await pixel(page, view, 'c', 320, 500))[3], 0, 'below the page');
  for (const [x, y] of [[320, 120], [170, 90], [470, 150]]) {
    const [r, g, b, a] = await pixel(page, view, 'pl_c', x, y);
    assert.ok(a > 0 && b > r, `zone tint at ${x},${y}: ${r},${g},${b},${a}`);
  }
  for (const [x, y] of [[150, 120], [320, 300], [490, 120], [320, 170]])
    assert.equal((await pixel(page, view, 'pl_c', x, y))[3], 0, `no zone at ${x},${y}`);
  // The dialog grows around its 640-pixel canvas.
  const frame = await box.boundingBox();
  const canvasBox = await box.locator('[data-name="qmk_imagew_canvas"]').boundingBox();
  assert.ok(canvasBox.x >= frame.x && canvasBox.x + canvasBox.width <= frame.x + frame.width,
    `canvas ${JSON.stringify(canvasBox)} inside ${JSON.stringify(frame)}`);
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    await saveScreenshot(page, 'verify-dialogs-doctype-viewer');
  }
  const text = box.locator('[data-name="doctype_viewer_text"]');
  assert.equal(await text.inputValue(), 'Factura de proveedor');
  assert.ok(await text.isDisabled());
  await box.getByRole('button', { name: 'Close' }).click();
  await box.waitFor({ state: 'detached' });
  await resultIs(page, 'doctype 1');

  const again = await openViewer(page);
  // Escape from within the contents (the canvas takes the focus for it).
  await again.locator('[data-name="qmk_imagew_canvas"]').evaluate((element) => { element.tabIndex = -1; element.focus(); });
  await page.keyboard.press('Escape');
  await again.waitFor({ state: 'detached' });
  await resultIs(page, 'doctype 0');
  await close();
});
