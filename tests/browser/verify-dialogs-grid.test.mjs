// The batch document grid on the fixture batch: field columns by the user's rights, status
// and validation marks, the text filter, a column width kept for the user, and the column
// dialog's hidden columns; one selected row reports its document, two report nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dialog, gridHeaders, gridNumbers, resultIs, signIn, useDialogsServer, widget } from './verify-dialogs-helpers.mjs';

const context = useDialogsServer(test);

async function filterGrid(page, text, expected) {
  await widget(page, 'batch_grid_filter').fill('');
  await widget(page, 'batch_grid_filter').pressSequentially(text);
  await page.waitForFunction((wanted) => {
    const cells = document.querySelectorAll('[data-name="batch_grid"] [data-r] [data-c="1"]');
    return [...cells].map((cell) => cell.textContent).join(',') === wanted;
  }, expected.join(','));
}

test('columns follow the user\'s rights; rows carry status and validation marks', async () => {
  const ana = await signIn(context, 'ana');
  assert.deepEqual(await gridHeaders(ana.page), ['#', 'Id', 'Fecha', 'Importe', 'Proveedor']);
  assert.deepEqual(await gridNumbers(ana.page), ['0001', '0002', '0003', '0004']);
  const grid = widget(ana.page, 'batch_grid');
  assert.ok(await grid.locator('[data-r="0"] [data-c="0"] img').count() > 0, 'status icon');
  assert.match(await grid.locator('[data-r="2"] [data-c="1"] img').getAttribute('src'), /error_red\.png$/);
  assert.match(await grid.locator('[data-r="0"] [data-c="1"] img').getAttribute('src'), /check_green\.png$/);
  assert.match(await grid.locator('[data-r="2"] [data-c="3"] img').getAttribute('src'), /error_red\.png$/);
  assert.equal(await grid.locator('[data-r="2"] [data-c="3"]').textContent(), 'doce');
  await ana.close();

  const admin = await signIn(context, 'admin');
  assert.deepEqual(await gridHeaders(admin.page), ['#', 'Id', 'Fecha', 'Importe', 'Proveedor', 'Interno']);
  await admin.close();
});

test('the text filter needs every word, ignores case and searches only shown columns', async () => {
  const { page, close } = await signIn(context, 'ana');
  await filterGrid(page, '0003 COBALTO', ['0003']);
  await filterGrid(page, 'zeta', ['0003', '0004']);
  // "gamma" is in the administrators' column only.
  await filterGrid(page, 'gamma', []);
  await filterGrid(page, 'Acme', ['0001', '0004']);
  await widget(page, 'batch_grid_filter').fill('');
  await widget(page, 'batch_grid_filter').press('Backspace');
  await page.waitForFunction(() => document.querySelectorAll('[data-name="batch_grid"] [data-r]').length === 4);
  await close();
});

// Text that arrives without key strokes, as a paste or a cut does.
test('pasted and cut filter text filters the grid as typed text does', async () => {
  const { page, close } = await signIn(context, 'ana');
  const rows = (wanted) => page.waitForFunction((expected) => {
    const cells = document.querySelectorAll('[data-name="batch_grid"] [data-r] [data-c="1"]');
    return [...cells].map((cell) => cell.textContent).join(',') === expected;
  }, wanted.join(','));
  await widget(page, 'batch_grid_filter').evaluate((edit) => {
    edit.focus();
    edit.value = 'zeta';
    edit.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertFromPaste', data: 'zeta' }));
  });
  await rows(['0003', '0004']);
  await widget(page, 'batch_grid_filter').evaluate((edit) => {
    edit.value = '';
    edit.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'deleteByCut' }));
  });
  await rows(['0001', '0002', '0003', '0004']);
  await close();
});

test('a resized column keeps its width in the user\'s next session', async () => {
  const first = await signIn(context, 'ana');
  const handle = widget(first.page, 'batch_grid').locator('.webui-tv-header [data-rs="4"]');
  const box = await handle.boundingBox();
  const header = widget(first.page, 'batch_grid').locator('.webui-tv-header [data-c="4"]');
  const before = (await header.boundingBox()).width;
  await first.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await first.page.mouse.down();
  await first.page.mouse.move(box.x + box.width / 2 + 60, box.y + box.height / 2, { steps: 6 });
  await first.page.mouse.up();
  const wanted = Math.round(before + 60);
  await first.page.waitForFunction((width) => Math.abs(
    document.querySelector('[data-name="batch_grid"] [data-r="0"] [data-c="4"]').getBoundingClientRect().width - width) <= 1, wanted);
  await first.page.waitForTimeout(300);
  await first.close();

  const second = await signIn(context, 'ana');
  const width = (await widget(second.page, 'batch_grid').locator('.webui-tv-header [data-c="4"]').boundingBox()).width;
  assert.ok(Math.abs(width - wanted) <= 1, `width ${width}, wanted ${wanted}`);
  await second.close();
});

test('the column dialog hides columns on OK and changes nothing on Cancel', async () => {
  const { page, close } = await signIn(context, 'luis');
  const open = async () => {
    await widget(page, 'open_columns').click();
    const box = dialog(page, 'columns_dialog');
    await box.waitFor();
    return box;
  };
  let box = await open();
  assert.deepEqual(await box.locator('tbody tr td:first-child').allTextContents(), ['Fecha', 'Importe', 'Proveedor']);
  await box.locator('tbody tr', { hasText: 'Importe' }).locator('input[type=checkbox]').uncheck();
  await box.getByRole('button', { name: 'OK' }).click();
  await box.waitFor({ state: 'detached' });
  await page.waitForFunction(() => !document.querySelector('[data-name="batch_grid"] .webui-tv-header').textContent.includes('Importe'));
  assert.deepEqual(await gridHeaders(page), ['#', 'Id', 'Fecha', 'Proveedor']);

  box = await open();
  assert.equal(await box.locator('tbody tr.warning').textContent(), 'Importe');
  await box.locator('tbody tr', { hasText: 'Fecha' }).locator('input[type=checkbox]').uncheck();
  await box.getByRole('button', { name: 'Cancel' }).click();
  await box.waitFor({ state: 'detached' });
  assert.deepEqual(await gridHeaders(page), ['#', 'Id', 'Fecha', 'Proveedor']);
  await close();

  const again = await signIn(context, 'luis');
  assert.deepEqual(await gridHeaders(again.page), ['#', 'Id', 'Fecha', 'Proveedor']);
  await again.close();
});

test('one selected row reports its document; a second selected row reports nothing', async () => {
  const { page, close } = await signIn(context, 'ana');
  const cell = (row) => widget(page, 'batch_grid').locator(`[data-r="${row}"] [data-c="2"]`);
  await cell(1).click();
  await resultIs(page, 'selected 0002');
  await cell(3).click({ modifiers: ['Control'] });
  await page.waitForFunction(() => document.querySelectorAll('[data-name="batch_grid"] [data-r].table-active').length === 2);
  assert.equal(await widget(page, 'result').textContent(), 'selected 0002');
  await cell(0).click();
  await resultIs(page, 'selected 0001');
  await close();
});
