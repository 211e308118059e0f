// The page operations of the batch creation screen on ten uploaded pages (the fixture's page
// i is 400 + 10 i pixels wide, so the saved tree names them): moving selected pages before
// and after a page, splitting, the page menu's entries by position, ignoring and deleting
// the ignored pages, deleting a selection and rotating, checked in the tree saved at finish;
// the menu's split redraws the strip, so the next entry acts on the document the person sees.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, useProgram } from './qmv-helpers.mjs';
import * as capture from './capture-helpers.mjs';
import * as dash from './dashboard-helpers.mjs';
import { PASSWORD } from './dashboard-helpers.mjs';

const data = makeDataFolder();
const dashboardData = (...args) => dash.dashboardData(data, ...args);
const files = mkdtempSync(path.join(tmpdir(), 'capture-pages-'));

const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    dashboardData('users', PASSWORD);
    dashboardData('pages', files, 'T', '10');
  },
});

const { confirm, menuEntries, openPageMenu, selectThumbs, waitForCount } = capture;

async function menuAction(page, index, entry) {
  const menu = await openPageMenu(page, index);
  await menu.locator(`[data-name="${entry}"]`).click();
}

test('moves, splits, ignores, deletes and rotates pages as the saved tree shows', async () => {
  const page = await dash.openDashboard(run, 'operador');
  const name = await capture.createBatch(page);
  const pages = Array.from({ length: 10 }, (_, i) => path.join(files, `T${i + 1}.png`));
  await capture.upload(page, pages);
  await waitForCount(page, 'qmk_status_images', 10);
  assert.equal(capture.tree(data, name), '410 420 430 440 450 460 470 480 490 500');

  // A and B (selected in that order) before T: A, B, T; then after T: T, B, A.
  await selectThumbs(page, [0, 1]);
  await menuAction(page, 3, 'qmk_menu_move_before');
  await waitForCount(page, 'qmk_status_selected', 0);
  await selectThumbs(page, [1, 2]);
  await menuAction(page, 3, 'qmk_menu_move_after');
  await waitForCount(page, 'qmk_status_selected', 0);

  // A new document from the fifth page: the menu offers the join only after the first
  // document and the split only after a document's first page.
  await selectThumbs(page, [4]);
  await named(page, 'qmk_page_split').click();
  await confirm(page, "¿Desea dividir '1' elemento(s)?");
  await waitForCount(page, 'qmk_status_documents', 2);
  const join = 'qmk_menu_join';
  const split = 'qmk_menu_split';
  const first = await menuEntries(page, 0);
  assert.ok(!first.includes(join) && !first.includes(split), first.join());
  const secondFirst = await menuEntries(page, 4);
  assert.ok(secondFirst.includes(join) && !secondFirst.includes(split), secondFirst.join());
  const secondNext = await menuEntries(page, 5);
  assert.ok(secondNext.includes(join) && secondNext.includes(split), secondNext.join());
  assert.ok(secondNext.includes('qmk_menu_move_before') && secondNext.includes('qmk_menu_notes'));
  dashboardData('param', 'input_allow_add_to_batches', '0');
  const closed = await menuEntries(page, 5);
  assert.deepEqual(closed.filter((entry) => /join|move/.test(entry)), [], 'no join or move without additions');
  dashboardData('param', 'input_allow_add_to_batches', '1');

  // Two pages ignored; deleting the ignored ones with another page selected deletes those two.
  await selectThumbs(page, [5, 6]);
  await named(page, 'qmk_page_ignore').click();
  await waitForCount(page, 'qmk_status_selected', 0);
  await selectThumbs(page, [0]);
  await named(page, 'qmk_page_delete_ignored').click();
  await confirm(page, '¿Está seguro?');
  await waitForCount(page, 'qmk_status_images', 8);

  // Five selected pages deleted; the first document goes with its last page.
  await selectThumbs(page, [0, 1, 2, 3, 7]);
  await named(page, 'qmk_page_delete').click();
  await confirm(page, "¿Desea eliminar '5' elementos?");
  await waitForCount(page, 'qmk_status_images', 3);
  await waitForCount(page, 'qmk_status_documents', 1);

  await selectThumbs(page, [8, 9]);
  await named(page, 'qmk_page_rotate_right').click();
  await confirm(page, "¿Desea rotar '2' elementos?");
  await named(page, 'progress_dialog').waitFor({ state: 'detached' });
  assert.equal(await capture.statusCount(page, 'qmk_status_selected'), '2', 'a rotation keeps the selection');
  await saveScreenshot(page, 'capture-pages');

  await named(page, 'qmk_pre_class_finish').click();
  await named(page, 'qmk_dashboard_refresh').waitFor();
  assert.equal(capture.tree(data, name), '450 560 560');
  await page.context().close();
});

// The strip's captions ("Doc.1", "Pag.1/3") of the thumbnails, in strip order.
function captions(page) {
  return page.locator('[data-name^="thumb-"]').evaluateAll((thumbs) => thumbs.map((thumb) => {
    const cell = thumb.parentElement;
    const text = (name) => cell.querySelector(name)?.textContent.trim() ?? '';
    return `${text('.qmv_form_group_table')} ${text('.varn-thumb-page-caption')}`.trim();
  }));
}

test('after the menu\'s split the strip shows two documents and deleting one takes only its pages', async () => {
  const page = await dash.openDashboard(run, 'operador');
  const name = await capture.createBatch(page);
  await capture.upload(page, Array.from({ length: 6 }, (_, i) => path.join(files, `T${i + 1}.png`)));
  await waitForCount(page, 'qmk_status_images', 6);

  await menuAction(page, 3, 'qmk_menu_split');
  await waitForCount(page, 'qmk_status_documents', 2);
  await page.waitForFunction(() => document.querySelector('[data-name="thumb-4"]')?.parentElement
    .textContent.includes('Doc.2'));
  assert.deepEqual(await captions(page), ['Doc.1 Pag.1/3', 'Doc.1 Pag.2/3', 'Doc.1 Pag.3/3',
    'Doc.2 Pag.1/3', 'Doc.2 Pag.2/3', 'Doc.2 Pag.3/3']);
  // Rebuilt, the strip shows no page selected that its selection does not hold.
  assert.equal(await capture.statusCount(page, 'qmk_status_selected'), '0');
  assert.equal(await page.locator('[data-name^="thumb-"].img_selected').count(), 0);
  const fifth = await menuEntries(page, 4);
  assert.ok(fifth.includes('qmk_menu_join') && fifth.includes('qmk_menu_split'), fifth.join());
  await saveScreenshot(page, 'capture-pages-split');

  await menuAction(page, 4, 'qmk_menu_delete_document');
  await waitForCount(page, 'qmk_status_images', 3);
  await waitForCount(page, 'qmk_status_documents', 1);
  await named(page, 'qmk_pre_class_finish').click();
  await named(page, 'qmk_dashboard_refresh').waitFor();
  assert.equal(capture.tree(data, name), '410 420 430');
  const row = capture.batchRow(data, name);
  assert.deepEqual([Number(row[1]), Number(row[2])], [1, 3], `documents and images of ${row}`);
  await page.context().close();
});
