// The thumbnail strip on a fixture batch of three documents (A1 A2 A3, B1 B2, C1 C2) in
// windows of four pages: thumbnails with captions, marks and the range box; selection with
// the mouse, Ctrl-click, the check box and keys; moves by drag and drop, read back through
// the core after saving; the page view showing the selected page and its zooms.
import test from 'node:test';
import assert from 'node:assert/strict';
import { reported, signIn, useThumbsServer, widget } from './verify-thumbs-helpers.mjs';

const context = useThumbsServer(test);

async function thumbnailsLoaded(page) {
  await page.waitForFunction(() => {
    const images = [...document.querySelectorAll('img.img_normal')];
    return images.length > 0 && images.every((image) => image.src.includes('/_res/') && image.complete && image.naturalWidth > 0);
  }, null, { timeout: 15000 });
}

test('thumbnails show in windows with captions, status marks and the range box', async () => {
  const { page, close } = await signIn(context, 't1');
  try {
    await thumbnailsLoaded(page);
    assert.equal(await page.locator('img.img_normal').count(), 4);
    const range = widget(page, 'thumbs_range');
    assert.deepEqual(await range.locator('option').allTextContents(), ['1/4 of 7', '5/7 of 7']);
    const captions = await page.locator('.varn-thumb-page-caption').allTextContents();
    assert.deepEqual(captions, ['Pag.1/3', 'Pag.2/3', 'Pag.3/3', 'Pag.1/2']);
    // Document B has a validation error; its message is a plain-text tooltip, markup shown as text.
    const valid = page.locator('[data-name="valid"]');
    assert.match(await valid.nth(0).getAttribute('src'), /check_green\.png$/);
    assert.match(await valid.nth(3).getAttribute('src'), /error_red\.png$/);
    assert.equal(await valid.nth(3).getAttribute('title'), 'Importe: <b>El importe no es válido</b>');
    // Cells alternate colours by document.
    const colours = await page.locator('td.varn-thumb-cell').evaluateAll((cells) => cells.map((c) => getComputedStyle(c).backgroundColor));
    assert.equal(colours[0], colours[2]);
    assert.notEqual(colours[2], colours[3]);

    await range.selectOption({ index: 1 });
    await page.waitForFunction(() => document.querySelectorAll('img.img_normal').length === 3);
    await thumbnailsLoaded(page);
    assert.deepEqual(await page.locator('.varn-thumb-page-caption').allTextContents(), ['Pag.2/2', 'Pag.1/2', 'Pag.2/2']);
    // C2 is ignored.
    assert.deepEqual(await page.locator('.varn-thumb-ignored-caption').allTextContents(), ['', '', 'IGNORED']);
    assert.ok(await widget(page, 'thumb-6').evaluate((image) => image.classList.contains('sysval-ignored')));
  } finally {
    await close();
  }
});

test('a click selects one page, Ctrl-click adds and removes, the check box and keys select', async () => {
  const { page, close } = await signIn(context, 't2');
  try {
    await thumbnailsLoaded(page);
    await widget(page, 'thumb-1').click();
    assert.equal(await reported(page, 'selected: A2'), 'selected: A2');
    assert.ok(await widget(page, 'thumb-1').evaluate((image) => image.classList.contains('img_selected')));
    await widget(page, 'thumb-3').click({ modifiers: ['Control'] });
    assert.equal(await reported(page, 'selected: A2 B1'), 'selected: A2 B1');
    await widget(page, 'thumb-1').click({ modifiers: ['Control'] });
    assert.equal(await reported(page, 'deselected: B1'), 'deselected: B1');
    assert.ok(!(await widget(page, 'thumb-1').evaluate((image) => image.classList.contains('img_selected'))));
    // A plain click on the only selected page keeps it selected.
    await widget(page, 'thumb-3').click();
    assert.equal(await reported(page, 'deselected: B1'), 'deselected: B1');
    assert.ok(await widget(page, 'thumb-3').evaluate((image) => image.classList.contains('img_selected')));
    // The check box of A1's header selects it alone.
    await page.locator('td.varn-thumb-cell').nth(0).locator('input[type="checkbox"]').click();
    assert.equal(await reported(page, 'selected: A1'), 'selected: A1');

    // Page Down goes to the next document, loading the next window for C; Page Up comes back.
    await page.locator('body').press('PageDown');
    assert.equal(await reported(page, 'key: B1'), 'key: B1');
    await page.locator('body').press('PageDown');
    assert.equal(await reported(page, 'key: C1'), 'key: C1');
    assert.equal(await widget(page, 'thumbs_range').evaluate((box) => box.options[box.selectedIndex].text), '5/7 of 7');
    assert.equal(await page.locator('img.img_normal').count(), 3);
    await page.locator('body').press('PageDown');
    assert.equal(await reported(page, 'key: C1'), 'key: C1');  // the last document stays
    await page.locator('body').press('PageUp');
    assert.equal(await reported(page, 'key: B1'), 'key: B1');
    // The right button and the header's drop-down button ask for the page's menu.
    await widget(page, 'thumb-0').click({ button: 'right' });
    assert.equal(await reported(page, 'menu A1: B1'), 'menu A1: B1');
    await page.locator('td.varn-thumb-cell').nth(1).locator('img[src$="navigate_close.png"]').click();
    assert.equal(await reported(page, 'menu A2: B1'), 'menu A2: B1');
    await widget(page, 'all').click();
    assert.equal(await reported(page, 'all: A1 A2 A3 B1 B2 C1 C2'), 'all: A1 A2 A3 B1 B2 C1 C2');
    await widget(page, 'toggle').click();
    assert.equal(await reported(page, 'toggle:'), 'toggle:');
  } finally {
    await close();
  }
});

async function center(locator) {
  const box = await locator.boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2, box };
}

async function dragOnto(page, from, to, lowerHalf) {
  const start = await center(from);
  const target = await center(to);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(target.x, lowerHalf ? target.box.y + target.box.height * 0.8 : target.box.y + target.box.height * 0.2, { steps: 10 });
  await page.mouse.up();
}

test('dragging a page onto another moves it and the document tree changes', async () => {
  const { page, close } = await signIn(context, 't3');
  try {
    await thumbnailsLoaded(page);
    // A1 dropped on the lower half of B1: after it.
    await dragOnto(page, widget(page, 'thumb-0'), widget(page, 'thumb-3'), true);
    await page.waitForFunction(() => document.querySelector('.varn-thumb-page-caption')?.textContent === 'Pag.1/2');
    await thumbnailsLoaded(page);
    assert.deepEqual(await page.locator('.varn-thumb-page-caption').allTextContents(), ['Pag.1/2', 'Pag.2/2', 'Pag.1/3', 'Pag.2/3']);
    await widget(page, 'save').click();
    assert.equal(await reported(page, 'saved:'), 'saved:');
    assert.equal(context.server.savedTree('t3'), '[A2 A3] [B1 A1 B2] [C1 C2]');

    // A page dropped on itself changes nothing.
    await dragOnto(page, widget(page, 'thumb-1'), widget(page, 'thumb-1'), true);
    await widget(page, 'save').click();
    assert.equal(await reported(page, 'saved:'), 'saved:');
    assert.equal(context.server.savedTree('t3'), '[A2 A3] [B1 A1 B2] [C1 C2]');

    // Two selected pages dropped before a target stand in reverse list order in front of it.
    await widget(page, 'thumb-0').click();
    await widget(page, 'thumb-1').click({ modifiers: ['Control'] });
    assert.equal(await reported(page, 'selected: A2 A3'), 'selected: A2 A3');
    await dragOnto(page, widget(page, 'thumb-1'), widget(page, 'thumb-3'), false);
    await page.waitForFunction(() => document.querySelectorAll('.varn-thumb-page-caption')[0]?.textContent === 'Pag.1/5');
    await widget(page, 'save').click();
    assert.equal(await reported(page, 'saved:'), 'saved:');
    assert.equal(context.server.savedTree('t3'), '[B1 A3 A2 A1 B2] [C1 C2]');
  } finally {
    await close();
  }
});

test('a turned page gets a new thumbnail, pushed once it is made', async () => {
  const { page, close } = await signIn(context, 't5');
  try {
    await thumbnailsLoaded(page);
    const thumb = widget(page, 'thumb-0');
    assert.ok(await thumb.evaluate((image) => image.naturalHeight > image.naturalWidth));
    await thumb.click();
    assert.equal(await reported(page, 'selected: A1'), 'selected: A1');
    await widget(page, 'rotate').click();
    assert.equal(await reported(page, 'rotated: A1'), 'rotated: A1');
    await page.waitForFunction(() => {
      const image = document.querySelector('[data-name="thumb-0"]');
      return image.src.includes('/_res/') && image.complete && image.naturalWidth > image.naturalHeight;
    }, null, { timeout: 30000 });
    // Landscape: the thumbnail's width, its height from the page's proportions.
    assert.deepEqual(await thumb.evaluate((image) => [image.style.width, image.style.height]), ['120px', '84px']);
  } finally {
    await close();
  }
});

// The colour of the page view's canvas at a point, as [r, g, b].
function canvasPixel(page, x, y) {
  return widget(page, 'page_view').locator('canvas').evaluate((canvas, [px, py]) => {
    const data = canvas.getContext('2d').getImageData(px, py, 1, 1).data;
    return [data[0], data[1], data[2]];
  }, [x, y]);
}

// The view's state as the screen reports it, asked again until it is `expected` (or 10 s pass).
async function viewState(page, expected) {
  let text = '';
  for (let attempt = 0; attempt < 40 && text !== expected; ++attempt) {
    await widget(page, 'view_state').click();
    await page.waitForTimeout(250);
    text = await widget(page, 'view_state_text').textContent();
  }
  return text;
}

function nearBackground([r, g, b]) {
  return Math.abs(r - 220) < 8 && Math.abs(g - 234) < 8 && Math.abs(b - 252) < 8;
}

test('the page view shows the selected page, zoomed to its width or to the whole page', async () => {
  const { page, close } = await signIn(context, 't4');
  try {
    await thumbnailsLoaded(page);
    // Without a page only the light blue background.
    await page.waitForFunction(() => {
      const canvas = document.querySelector('[data-name="page_view"] canvas');
      return canvas && canvas.width === 400 && canvas.getContext('2d').getImageData(200, 250, 1, 1).data[3] === 255;
    }, null, { timeout: 30000 });
    assert.ok(nearBackground(await canvasPixel(page, 200, 250)));
    await widget(page, 'thumb-3').click();
    assert.equal(await reported(page, 'selected: B1'), 'selected: B1');
    // 600 x 848 pixels in a 400 x 500 view: zoom to width 1.5; the band of B is green.
    assert.equal(await viewState(page, 'zoom=1.5000 view=400x500 image=600x848'), 'zoom=1.5000 view=400x500 image=600x848');
    await page.waitForFunction(() => {
      const canvas = document.querySelector('[data-name="page_view"] canvas');
      const [r, g, b] = canvas.getContext('2d').getImageData(200, 40, 1, 1).data;
      return g > 150 && r < 120 && b < 120;
    }, null, { timeout: 30000 });
    // The page runs past the bottom of the view: no background at the bottom.
    assert.ok(!nearBackground(await canvasPixel(page, 200, 495)));

    await widget(page, 'zoom_all').click();
    assert.equal(await viewState(page, 'zoom=1.6960 view=400x500 image=600x848'), 'zoom=1.6960 view=400x500 image=600x848');
    // The whole page: 354 pixels wide, the background beside it.
    await page.waitForFunction(() => {
      const canvas = document.querySelector('[data-name="page_view"] canvas');
      const [r, g, b] = canvas.getContext('2d').getImageData(390, 250, 1, 1).data;
      return Math.abs(r - 220) < 6 && Math.abs(g - 234) < 6 && Math.abs(b - 252) < 6;
    }, null, { timeout: 30000 });
    await widget(page, 'zoom_width').click();
    assert.equal(await viewState(page, 'zoom=1.5000 view=400x500 image=600x848'), 'zoom=1.5000 view=400x500 image=600x848');
  } finally {
    await close();
  }
});
