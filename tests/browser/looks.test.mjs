// How the kit's widgets look, at 1280x720 and 1920x1080: a state colour (btn-success, …)
// shows beside a light, default or the kit's own button look, toggled buttons look pressed and
// icons stand out on every button; selected rows and items stand out (also the row a keyboard
// walk reaches); a dialog taller and wider than the window fits it and scrolls inside, and a
// dialog moves by its title, inside the window. Then the look checks themselves, each on a
// faulty fixture.
import test from 'node:test';
import assert from 'node:assert/strict';
import { assertVisible, dragBy, saveScreenshot, useServerAndBrowser, widget } from './helpers.mjs';
import {
  assertDialogFits, assertStateColour, assertTextNotCut, contrastRatio, groundColour, parseColour,
} from './look-helpers.mjs';

const context = useServerAndBrowser(test);

const SIZES = [{ width: 1280, height: 720 }, { width: 1920, height: 1080 }];
const TONES = ['primary', 'secondary', 'success', 'info', 'warning', 'danger', 'dark'];
// The grey of the grey icons (the test page's icon is a square of it).
const ICON_GREY = [108, 117, 125];

async function openLooks(size) {
  const page = await context.browser.newPage({ viewport: size });
  await page.goto(`${context.server.url}looks`);
  await widget(page, 'rows').locator('[data-r="0"]').waitFor();
  return page;
}

// The colour the grey icon is drawn in through the filters the style sheet may give icons:
// none, a black silhouette or a white one.
function drawnIconColour(filter) {
  const drawn = { 'none': ICON_GREY, 'brightness(0)': [0, 0, 0], 'brightness(0) invert(1)': [255, 255, 255] };
  assert.ok(filter in drawn, `an icon filter the test knows: ${filter}`);
  return drawn[filter];
}

async function textColour(locator) {
  return parseColour(await locator.evaluate((element) => getComputedStyle(element).color));
}

// The selected element stands out from each unselected one by 3:1 at least, and its text
// reads on it (4.5:1).
async function assertStandsOut(selected, unselected, label) {
  const ground = await groundColour(selected);
  for (const other of unselected) {
    const ratio = contrastRatio(ground, await groundColour(other));
    assert.ok(ratio >= 3, `${label}: the selection stands out by ${ratio.toFixed(2)}:1 only`);
  }
  const reading = contrastRatio(ground, await textColour(selected));
  assert.ok(reading >= 4.5, `${label}: the selected text reads at ${reading.toFixed(2)}:1 only`);
}

async function contentBox(dialog) {
  return dialog.locator('.modal-content').boundingBox();
}

for (const size of SIZES) {
  const at = `${size.width}x${size.height}`;

  test(`${at}: state colours show on every look, toggles look pressed, icons stand out`, async () => {
    const page = await openLooks(size);
    for (const base of ['light', 'default', 'kit']) {
      for (const tone of TONES) await assertStateColour(widget(page, `${base}-${tone}`), `the ${base} ${tone} button`);
      await assertTextNotCut(widget(page, `${base}-buttons`), `the ${base} buttons`);
    }
    const kitClasses = await widget(page, 'kit-success').getAttribute('class');
    assert.ok(!kitClasses.includes('btn-secondary'), `the kit's look stays beside a state colour: ${kitClasses}`);
    await assertStateColour(widget(page, 'menu-button'), 'the menu button');
    const split = widget(page, 'split').locator('.btn');
    for (let i = 0; i < (await split.count()); i += 1) await assertStateColour(split.nth(i), `split button part ${i}`);

    for (const name of ['toggle', 'light-toggle']) {
      const button = widget(page, name);
      await page.mouse.move(0, 0);
      const before = await groundColour(button);
      await button.click();
      await page.locator(`[data-name="${name}"][aria-pressed="true"]`).waitFor();
      await page.mouse.move(0, 0);
      const after = await groundColour(button);
      assert.notDeepEqual(after.map(Math.round), before.map(Math.round), `${name} changes its colour when pressed`);
      const shadow = await button.evaluate((element) => getComputedStyle(element).boxShadow);
      assert.match(shadow, /inset/, `${name} looks pressed in`);
    }
    await assertTextNotCut(widget(page, 'toggles'), 'the toggles');

    for (const name of ['icon-kit', 'icon-light', 'icon-success', 'icon-primary', 'icon-warning']) {
      const icon = widget(page, name).locator('img');
      await icon.waitFor();
      const filter = await icon.evaluate((element) => getComputedStyle(element).filter);
      const ratio = contrastRatio(drawnIconColour(filter), await groundColour(icon));
      assert.ok(ratio >= 3, `the grey icon on ${name} (filter ${filter}) stands out by ${ratio.toFixed(2)}:1 only`);
    }
    await saveScreenshot(page, 'looks-buttons');
    await page.close();
  });

  test(`${at}: selected rows and items stand out, also the row a keyboard walk reaches`, async () => {
    const page = await openLooks(size);
    const row = (r) => widget(page, 'rows').locator(`[data-r="${r}"] [data-c="0"]`);
    await assertStandsOut(row(1), [row(0), row(2), row(3)], 'the table view');
    const node = (text) => widget(page, 'tree').locator('.webui-tree-node', { hasText: text });
    await assertStandsOut(node('Albaranes'), [node('Facturas'), node('Pedidos'), node('Trabajos')], 'the tree view');
    const icon = node('Albaranes').locator('img');
    const iconRatio = contrastRatio(ICON_GREY, await groundColour(icon));
    assert.ok(iconRatio >= 3, `the grey icon of the selected item stands out by ${iconRatio.toFixed(2)}:1 only`);
    const cell = (r) => widget(page, 'table').locator('tr').nth(r).locator('td').first();
    await assertStandsOut(cell(2), [cell(1), cell(3)], 'the table');
    await assertTextNotCut(widget(page, 'rows'), 'the table view');
    await assertTextNotCut(widget(page, 'tree'), 'the tree view');

    // Far enough down that the view scrolls to it.
    await widget(page, 'current-row').click();
    for (let step = 0; step < 20; step += 1) await page.keyboard.press('ArrowDown');
    await page.waitForFunction(() => document.querySelector('[data-name="current-row"]').textContent === 'current 21');
    await widget(page, 'rows').locator('[data-r="21"].table-active').waitFor();
    await assertVisible(row(21), 'the row walked to');
    await assertStandsOut(row(21), [row(20), row(22)], 'the row walked to');
    await page.close();
  });

  test(`${at}: a dialog taller and wider than the window fits it and scrolls inside`, async () => {
    const page = await openLooks(size);
    await widget(page, 'open-tall').click();
    const dialog = widget(page, 'tall-dialog');
    await dialog.locator('.modal-content').waitFor();
    await assertDialogFits(page, dialog, 'the tall dialog');
    const body = dialog.locator('.modal-body');
    const sizes = await body.evaluate((element) => ({
      scrollHeight: element.scrollHeight, clientHeight: element.clientHeight,
      scrollWidth: element.scrollWidth, clientWidth: element.clientWidth,
    }));
    assert.ok(sizes.scrollHeight > sizes.clientHeight, `the body scrolls down: ${JSON.stringify(sizes)}`);
    assert.ok(sizes.scrollWidth > sizes.clientWidth, `the wide table scrolls inside the body: ${JSON.stringify(sizes)}`);
    const box = await contentBox(dialog);
    assert.ok(box.x >= 0 && box.x + box.width <= size.width, `the dialog stays as wide as the window: ${JSON.stringify(box)}`);

    await body.evaluate((element) => { element.scrollLeft = element.scrollWidth; });
    const lastColumn = widget(page, 'wide-table').locator('td').last();
    await assertVisible(lastColumn, 'the wide table\'s last column, scrolled to');
    await saveScreenshot(page, 'looks-tall-dialog');
    await widget(page, 'tall-ok').click();
    await dialog.locator('.modal-content').waitFor({ state: 'hidden' });
    await page.close();
  });

  test(`${at}: a dialog moves by its title, stays inside the window and where it was put`, async () => {
    const page = await openLooks(size);
    await widget(page, 'open-small').click();
    const dialog = widget(page, 'small-dialog');
    await dialog.locator('.modal-content').waitFor();
    const header = dialog.locator('.modal-header');
    const start = await contentBox(dialog);
    await dragBy(page, header, -150, -60);
    const moved = await contentBox(dialog);
    assert.ok(Math.abs(moved.x - start.x + 150) <= 2 && Math.abs(moved.y - start.y + 60) <= 2,
      `moved by its title from ${JSON.stringify(start)} to ${JSON.stringify(moved)}`);

    await widget(page, 'small-redraw').click();
    await page.locator('[data-name="small-dialog"][title="dibujado 1"]').waitFor({ state: 'attached' });
    const redrawn = await contentBox(dialog);
    assert.ok(Math.abs(redrawn.x - moved.x) <= 1 && Math.abs(redrawn.y - moved.y) <= 1,
      `stays where it was put when drawn again: ${JSON.stringify(moved)} then ${JSON.stringify(redrawn)}`);

    await dragBy(page, header, size.width * 2, size.height * 2);
    await assertDialogFits(page, dialog, 'the dialog dragged past the corner');
    const cornered = await contentBox(dialog);
    assert.ok(cornered.x + cornered.width >= size.width - 2 && cornered.y + cornered.height >= size.height - 2,
      `it stops at the window's corner: ${JSON.stringify(cornered)}`);
    await widget(page, 'small-close').click();
    await dialog.locator('.modal-content').waitFor({ state: 'hidden' });
    await page.close();
  });
}

test('the look checks find a cut label, a covered state colour and a dialog out of the window', async () => {
  const page = await openLooks(SIZES[0]);
  await assert.rejects(assertTextNotCut(widget(page, 'faults'), 'the faults'), (error) => {
    assert.match(error.message, /1 text\(s\) cut/);
    assert.match(error.message, /"Etiqueta cortada por su caja"/);
    return true;
  });
  await assert.rejects(assertStateColour(widget(page, 'covered-state'), 'the covered button'), /does not show/);
  await assert.rejects(assertStateColour(widget(page, 'light'), 'the light button'), /no state class/);

  await widget(page, 'open-tall').click();
  const dialog = widget(page, 'tall-dialog');
  await dialog.locator('.modal-content').waitFor();
  await dialog.locator('.modal-content').evaluate((element) => { element.style.maxHeight = 'none'; });
  await assert.rejects(assertDialogFits(page, dialog, 'the grown dialog'), /does not fit the 1280x720 window/);
  await page.close();
});
