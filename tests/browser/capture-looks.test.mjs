// The batch creation screen as it reads at 1280×720 and 1920×1080 in a Spanish session: empty
// and with pages, its status texts in words, its thumbnails' frames whole, its upload dialog
// with the option dialogs of a PDF and a multipage TIFF, the page menu with its notes dialog
// and a question, and the scan dialog with the dialogs over it (the installer's without a
// client, the scan's progress with a stand-in client), each of them covering the one below.
// No text cut, every column header and button in reach inside its own pane, every button of
// a dialog in sight. The stand-in talks on port 9003, so the file holds the CTest lock
// "port_9003".
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { assertVisible, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, useProgram } from './qmv-helpers.mjs';
import * as capture from './capture-helpers.mjs';
import * as dash from './dashboard-helpers.mjs';
import { PASSWORD } from './dashboard-helpers.mjs';
import { startStandIn } from './scan-helpers.mjs';
import { LOOK_SIZES, collectLooks } from './screen-looks.mjs';

const data = makeDataFolder();
const files = mkdtempSync(path.join(tmpdir(), 'capture-looks-'));
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    dash.dashboardData(data, 'users', PASSWORD);
    dash.dashboardData(data, 'pages', files, 'A', '5');
    dash.dashboardData(data, 'pages', files, 'B', '3');
    dash.dashboardData(data, 'files', files);
  },
  tearDown: () => rmSync(files, { recursive: true, force: true }),
});

const box = (page, name) => named(page, name).locator('.modal-content');

// The operator's screen of a new batch.
async function newBatch() {
  const page = await dash.openDashboard(run, 'operador');
  await capture.createBatch(page);
  return page;
}

// In the page: each shown thumbnail whose frame is cut by the cell that clips it, as text.
function cutFrames() {
  const cut = [];
  for (const thumb of document.querySelectorAll('[data-name^="thumb-"]')) {
    const cell = thumb.closest('.varn-thumb-cell');
    if (!cell || !thumb.getClientRects().length) continue;
    const frame = thumb.getBoundingClientRect();
    const room = cell.getBoundingClientRect();
    const bottom = room.top + cell.clientTop + cell.clientHeight;
    if (frame.bottom > bottom + 1 || frame.right > room.left + cell.clientLeft + cell.clientWidth + 1) {
      cut.push(`${thumb.getAttribute('data-name')}: frame ${Math.round(frame.width)}x${Math.round(frame.height)} ` +
        `ends at ${Math.round(frame.bottom)}, its cell at ${Math.round(bottom)}`);
    }
  }
  return cut;
}

// Fails unless, wherever the lower dialog reaches beyond the upper one, the upper one's
// backdrop lies over it: a person sees only the upper dialog in full light.
async function assertCovers(page, upper, lower, label) {
  const uncovered = await page.evaluate(([upperBox, lowerBox]) => {
    const top = upperBox.getBoundingClientRect();
    const under = lowerBox.getBoundingClientRect();
    const backdrop = upperBox.closest('.webui-dialog').querySelector(':scope > .modal-backdrop');
    const points = [[under.left + 8, under.top + 8], [under.right - 8, under.top + 8],
      [under.left + 8, under.bottom - 8], [under.right - 8, under.bottom - 8]]
      .filter(([x, y]) => x < top.left || x > top.right || y < top.top || y > top.bottom);
    // Topmost first: the backdrop must come before the lower dialog.
    const above = ([x, y]) => {
      const stack = document.elementsFromPoint(x, y);
      const dimmed = stack.indexOf(backdrop);
      const seen = stack.findIndex((element) => lowerBox.contains(element));
      return dimmed >= 0 && (seen < 0 || dimmed < seen);
    };
    return points.filter((point) => !above(point)).map(([x, y]) => `(${Math.round(x)}, ${Math.round(y)})`);
  }, [await upper.elementHandle(), await lower.elementHandle()]);
  assert.deepEqual(uncovered, [], `${label}: the dialog below shows in full light at these points`);
}

test('the screen reads whole, empty and with pages; its status texts are words, its frames whole', async () => {
  const page = await newBatch();
  const look = collectLooks(page);
  await look.check('capture-looks-empty');
  await capture.upload(page, capture.filesIn(files, 'A'));
  await capture.upload(page, capture.filesIn(files, 'B'));
  await capture.waitForCount(page, 'qmk_status_selected', 3);
  // With pages selected every button of the work toolbar shows.
  await look.check('capture-looks-pages');
  for (const size of LOOK_SIZES) {
    await page.setViewportSize(size);
    for (const [name, words] of [['qmk_status_documents', '2 documento(s)'], ['qmk_status_images', '8 imagen(es)'],
      ['qmk_status_selected', '3 imagen(es) seleccionadas']]) {
      assert.equal((await named(page, name).innerText()).trim(), words);
      await assertVisible(named(page, name), `${name} at ${size.width}x${size.height}`);
    }
    assert.deepEqual(await page.evaluate(cutFrames), [], `thumbnail frames at ${size.width}x${size.height}`);
  }
  look.done();
  await page.context().close();
});

test('the upload dialog and the option dialogs of its files read whole', async () => {
  const page = await newBatch();
  const look = collectLooks(page);
  await named(page, 'qmk_pre_class_upload').click();
  await look.dialog('capture-looks-upload', box(page, 'qmk_upload_dialog'), named(page, 'qmk_upload_close'));
  await capture.upload(page, [path.join(files, 'P1.pdf'), path.join(files, 'multi.tif')], {
    during: async () => {
      for (const name of ['qmk_pdf_dialog', 'qmk_multipage_dialog']) {
        const dialog = box(page, name);
        await dialog.waitFor({ timeout: 60000 });
        await look.dialog(`capture-looks-${name}`, dialog, dialog.locator('[data-name="qmk_dialog_ok"]'));
      }
    },
  });
  look.done();
  await page.context().close();
});

test('the page menu, its notes dialog and a question of the work toolbar read whole', async () => {
  const page = await newBatch();
  await capture.upload(page, capture.filesIn(files, 'A'));
  await capture.waitForCount(page, 'qmk_status_images', 5);
  const look = collectLooks(page);
  const menu = await capture.openPageMenu(page, 2);
  await look.check('capture-looks-page-menu', { root: menu });
  await menu.locator('[data-name="qmk_menu_notes"]').click();
  const notes = box(page, 'notes_dialog');
  await notes.waitFor();
  await look.dialog('capture-looks-notes', notes, named(page, 'notes_close'));
  await capture.selectThumbs(page, [3]);
  await named(page, 'qmk_page_split').click();
  const question = page.locator('.webui-dialog .modal-content:visible').filter({ hasText: '¿Desea dividir' });
  await question.waitFor();
  await look.dialog('capture-looks-question', question, question.getByRole('button', { name: /^Cancelar$/ }));
  look.done();
  await page.context().close();
});

test('the scan dialog reads whole, and the dialogs over it cover it', async () => {
  const page = await newBatch();
  const look = collectLooks(page);
  // No client: the installer's dialog over the scan dialog.
  await named(page, 'qmk_pre_class_scan').click();
  const scan = box(page, 'qmk_scan_dialog');
  const install = box(page, 'qmk_scan_install_dialog');
  await install.waitFor();
  await look.dialog('capture-looks-scan-install', install);
  await assertCovers(page, install, scan, 'the installer\'s dialog');
  await named(page, 'qmk_scan_install_close').click();
  await install.waitFor({ state: 'hidden' });
  await look.dialog('capture-looks-scan', scan, named(page, 'qmk_scan_close'));

  // A client that starts a scan and sends nothing yet: the progress dialog stays open.
  const standIn = await startStandIn('1.2', { holdScan: true });
  try {
    await named(page, 'qmk_pre_class_scan').click();
    await page.waitForFunction(() => document.querySelectorAll('[data-name="qmk_scan_scanners"] option').length >= 2);
    await named(page, 'qmk_scan_now').click();
    const progress = box(page, 'qmk_scan_progress_dialog');
    await progress.waitFor();
    await look.dialog('capture-looks-scan-progress', progress);
    for (const size of LOOK_SIZES) {
      await page.setViewportSize(size);
      await assertCovers(page, progress, scan, `the scan's progress at ${size.width}x${size.height}`);
    }
  } finally {
    await standIn.stop();
  }
  look.done();
  await page.context().close();
});
