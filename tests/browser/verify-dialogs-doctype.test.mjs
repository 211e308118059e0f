// The document-type viewer: the type's sample page fitted into the canvas with its one
// capture zone drawn over it; "Close" accepts, Escape rejects.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dialog, resultIs, signIn, useDialogsServer, widget } from './verify-dialogs-helpers.mjs';

const context = useDialogsServer(test);

function pixel(box, x, y) {
  return box.locator('[data-name="qmk_zone_view"] canvas').evaluate((canvas, [px, py]) => {
    const data = canvas.getContext('2d').getImageData(px, py, 1, 1).data;
    return [data[0], data[1], data[2], data[3]];
  }, [x, y]);
}

async function openViewer(page) {
  await widget(page, 'open_doctype').click();
  const box = dialog(page, 'doctype_viewer');
  await box.locator('[data-name="qmk_zone_view"] canvas[data-painted]').waitFor({ state: 'attached' });
  return box;
}

test('the viewer shows the sample page with the one capture zone and closes with Close', async () => {
  const { page, close } = await signIn(context, 'ana');
  const box = await openViewer(page);
  assert.match(await widget(page, 'doctype_viewer').locator('.modal-title').textContent(), /^Document type: Factura$/);
  // The 400 x 300 page fills 640 x 480; the zone (100,50)-(300,100) lands at (160,80)-(480,160).
  await page.waitForFunction(() => {
    const canvas = document.querySelector('[data-name="qmk_zone_view"] canvas');
    return canvas && canvas.getContext('2d').getImageData(50, 400, 1, 1).data[3] === 255;
  });
  assert.deepEqual(await pixel(box, 50, 400), [230, 230, 230, 255], 'page');
  assert.deepEqual(await pixel(box, 320, 300), [230, 230, 230, 255], 'page outside the zone');
  assert.equal((await pixel(box, 320, 500))[3], 0, 'below the page');
  for (const [x, y] of [[320, 120], [170, 90], [470, 150]]) {
    const [r, g] = await pixel(box, x, y);
    assert.ok(r > g + 30, `zone tint at ${x},${y}: ${r},${g}`);
  }
  for (const [x, y] of [[150, 120], [320, 70], [490, 120], [320, 170]]) {
    const [r, g] = await pixel(box, x, y);
    assert.equal(r, g, `no zone at ${x},${y}`);
  }
  // The dialog grows around its 640-pixel canvas.
  const frame = await box.boundingBox();
  const canvasBox = await box.locator('[data-name="qmk_zone_view"] canvas').boundingBox();
  assert.ok(canvasBox.x >= frame.x && canvasBox.x + canvasBox.width <= frame.x + frame.width,
    `canvas ${JSON.stringify(canvasBox)} inside ${JSON.stringify(frame)}`);
  const text = box.locator('[data-name="doctype_viewer_text"]');
  assert.equal(await text.inputValue(), 'Factura de proveedor');
  assert.ok(await text.isDisabled());
  await box.getByRole('button', { name: 'Close' }).click();
  await box.waitFor({ state: 'detached' });
  await resultIs(page, 'doctype 1');

  const again = await openViewer(page);
  // Escape from within the contents (the canvas takes the focus for it).
  await again.locator('[data-name="qmk_zone_view"]').evaluate((element) => { element.tabIndex = -1; element.focus(); });
  await page.keyboard.press('Escape');
  await again.waitFor({ state: 'detached' });
  await resultIs(page, 'doctype 0');
  await close();
});
