// The page and the form together in the workspace, on the areas fixture (see
// programs/tests/areas_testdata.h): a focused field shows its zone's page, zooms there and
// labels the zone with what is typed; Enter and Tab walk the fields; words dragged over in
// text mode fill the focused field, an area without words keeps its value; an editor draws a
// zone (read at once), a trigger and pins a Zaredor-Udu result; an operator's pin changes
// nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { WINDOW_SIZES, saveScreenshot, startBrowser, waitForQuiet } from './helpers.mjs';
import { makeDataFolder, query, startProgram } from './qmv-helpers.mjs';
import { clickCanvasButton, drag, named, shownPage, until, verifyData, view, withOpenWorkspace } from './verify-workspace-helpers.mjs';

const data = makeDataFolder();
let server;
let browser;
let batchKey;

test.before(async () => {
  server = await startProgram(data);
  browser = await startBrowser();
  batchKey = verifyData(data, '--areas', 'eva', 'Eva-pass-1', 'editor');
  verifyData(data, '--areas', 'oscar', 'Oscar-pass-1', 'operator');
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  data.remove();
});

function open(user, body) {
  return withOpenWorkspace(browser, server, data, user, batchKey, 'field_Proveedor', body);
}

function jobFolder() {
  return path.join(data.env.VARN_DATA_DIR, 'jobs', 'Capturas');
}

// The text of the job's configuration and of its document type's definition.
function jobText() {
  return readFileSync(path.join(jobFolder(), 'job_config.xml'), 'utf8');
}

function typeText() {
  const folder = path.join(jobFolder(), 'doctypes');
  const file = readdirSync(folder).find((name) => name.endsWith('.xml'));
  return readFileSync(path.join(folder, file), 'utf8');
}


// Shows the page of the strip's thumbnail `index` (from 0).
async function showPage(page, index) {
  const before = (await shownPage(page)).guid;
  await named(page, `thumb-${index}`).click();
  await page.waitForFunction((guid) => document.querySelector('[data-name="qmk_imagew_canvas"]')
    .getAttribute('data-page') !== guid, before);
  return shownPage(page);
}

function activityDescriptions(activity) {
  return query(data, `SELECT Description FROM qmv_user_activity WHERE activity = '${activity}'`).map((row) => row[0]);
}

test('focusing a field shows its zone\'s page, zooms to it and labels it with what is typed', async () => {
  await open('oscar', async (page) => {
    const first = await shownPage(page);
    await named(page, 'field_Codigo').click();
    // "Codigo" was read on page 2 at (100,200)-(400,260): the page switches and the view
    // centres on the rectangle.
    await page.waitForFunction((guid) => document.querySelector('[data-name="qmk_imagew_canvas"]')
      .getAttribute('data-page') !== guid, first.guid);
    await page.waitForFunction(() => {
      const element = document.querySelector('[data-name="qmk_imagew_canvas"]');
      const h = window.qmk_imagew_canvas_engine.highlight(element.id);
      return h.text === 'C-77' && h.tx === 100 && h.tsy === 260;
    });
    const zoomed = await view(page);
    assert.ok(Math.abs(zoomed.state.xoff - (zoomed.state.canvas_width / 2 - 250 * zoomed.state.zoom)) < 1,
      `xoff ${zoomed.state.xoff}`);
    assert.notEqual(zoomed.guid, first.guid);
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      await saveScreenshot(page, `verify-areas-focus-${size.width}`);
    }
    // The label follows what is typed.
    await named(page, 'field_Codigo').press('End');
    await named(page, 'field_Codigo').pressSequentially('9');
    await page.waitForFunction(() => {
      const element = document.querySelector('[data-name="qmk_imagew_canvas"]');
      return window.qmk_imagew_canvas_engine.highlight(element.id).text === 'C-779';
    });
  });
});

test('Enter in a list field moves on; Tab with the setting on skips the validated fields', async () => {
  await open('oscar', async (page) => {
    await named(page, 'field_Pais').click();
    await named(page, 'field_Pais').press('Enter');
    await page.waitForFunction(() => document.activeElement?.getAttribute('data-name') === 'field_Numero');
    await named(page, 'field_Proveedor').click();
    await named(page, 'field_Proveedor').press('Tab');
    await page.waitForFunction(() => document.activeElement?.getAttribute('data-name') === 'field_Codigo');
    // "Codigo" and "Total" are valid, "Pais" is not.
    await named(page, 'qmk_btn_follow_errors').click();
    await page.waitForFunction(() => document.querySelector('[data-name="qmk_btn_follow_errors"]')
      .classList.contains('btn-success'));
    await named(page, 'field_Proveedor').click();
    await named(page, 'field_Proveedor').press('Tab');
    await page.waitForFunction(() => document.activeElement?.getAttribute('data-name') === 'field_Pais');
    await named(page, 'qmk_btn_follow_errors').click();
  });
});

test('words dragged over in text mode fill the focused field and are logged with the old value', async () => {
  await open('oscar', async (page) => {
    await named(page, 'field_Proveedor').click();
    await named(page, 'qmk_btn_mode_text').click();
    await page.waitForFunction(() => document.querySelector('[data-name="qmk_btn_mode_text"]')
      .classList.contains('btn-success'));
    // The focus zoomed to where the value was read: the whole page again to see the words.
    await page.waitForFunction(() => {
      const element = document.querySelector('[data-name="qmk_imagew_canvas"]');
      return window.qmk_imagew_canvas_engine.highlight(element.id).tx === 350;
    });
    await clickCanvasButton(page, 'zoomh');
    await page.waitForFunction(() => {
      const element = document.querySelector('[data-name="qmk_imagew_canvas"]');
      const state = window.qmk_imagew_canvas_engine.state(element.id);
      return state.xoff + 140 * state.zoom >= 0 && state.yoff + 140 * state.zoom >= 0;
    });
    await drag(page, [140, 140], [660, 220]);
    await page.waitForFunction(() => document.querySelector('[data-name="field_Proveedor"]').value === 'ACME SOCIEDAD');
    const logged = await until(() => activityDescriptions('UserFieldValueChangedTextSel').length, 1);
    assert.equal(logged, 1);
    assert.match(activityDescriptions('UserFieldValueChangedTextSel')[0],
      /\/field:Proveedor\/new_value:ACME SOCIEDAD\/old_value:$/);
    await saveScreenshot(page, 'verify-areas-text');

    // An area without words reads nothing, and nothing changes. The session handles its
    // requests in order: once the focus on "Total" (read nowhere) has cleared the highlight,
    // the area has been handled.
    await drag(page, [400, 300], [900, 520]);
    await named(page, 'field_Total').click();
    await page.waitForFunction(() => {
      const element = document.querySelector('[data-name="qmk_imagew_canvas"]');
      return window.qmk_imagew_canvas_engine.highlight(element.id).text === '';
    });
    assert.equal(await named(page, 'field_Proveedor').inputValue(), 'ACME SOCIEDAD');
    assert.equal(activityDescriptions('UserFieldValueChangedTextSel').length, 1, 'no change logged');
  });
});

test('an operator\'s pin on a Zaredor-Udu result changes no definition', async () => {
  await open('oscar', async (page) => {
    await clickCanvasButton(page, 'cvtozone');
    // The session handles its requests in order: once the focus on "Total" (read nowhere) has
    // cleared the highlight, the pin has been handled.
    await named(page, 'field_Total').click();
    await page.waitForFunction(() => {
      const element = document.querySelector('[data-name="qmk_imagew_canvas"]');
      return window.qmk_imagew_canvas_engine.highlight(element.id).text === '';
    });
    assert.doesNotMatch(jobText() + typeText(), /patcv_/);
  });
});

test('an editor draws a zone that is read at once, a trigger, and pins a result', async () => {
  await open('eva', async (page) => {
    // A zone for "Numero" on the last of the three pages: rule 1, read by Tesseract.
    await showPage(page, 2);
    await named(page, 'field_Numero').click();
    await named(page, 'qmk_btn_mode_zones').click();
    await page.waitForFunction(() => document.querySelector('[data-name="qmk_btn_mode_zones"]')
      .classList.contains('btn-success'));
    await drag(page, [180, 380], [800, 590]);
    await page.waitForFunction(() => document.querySelector('[data-name="field_Numero"]').value === '48210',
      null, { timeout: 60000 });
    assert.match(typeText(), /<field datafield="Numero"[^>]*has_zone="1"[^>]*page_rule="1"/);
    assert.match(typeText(), /n="Davezar"[^>]*>2</);
    await saveScreenshot(page, 'verify-areas-zone');

    // The zone moved to where nothing is written reads nothing: the value stays.
    await drag(page, [180, 120], [800, 330]);
    assert.equal(await until(() => activityDescriptions('UserOCRZoneChanged').length, 1), 1);
    await waitForQuiet(page);
    assert.equal(await named(page, 'field_Numero').inputValue(), '48210');

    // A trigger drawn on the first page opens its properties. (A field read on page 3 would
    // bring its page back when the form focuses it again: "Total" was read nowhere.)
    await named(page, 'field_Total').click();
    await showPage(page, 0);
    await named(page, 'qmk_btn_mode_triggers').click();
    await drag(page, [140, 590], [340, 670]);
    const dialog = page.locator('.webui-dialog .modal-content:visible').filter({ hasText: 'Trigger properties' });
    await dialog.waitFor({ timeout: 30000 });
    await saveScreenshot(page, 'verify-areas-trigger');
    await dialog.getByRole('button', { name: 'Close', exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
    // Numbered from the job's list, which holds the pattern trigger of "Proveedor"; on page 1
    // of 3 it applies to the first page.
    assert.match(jobText(), /<trigger id="[^"]*" name="OCR Trigger 2"/);
    assert.match(jobText(), /name="OCR Trigger 2"[^]*?<p n="trigger_showonpage">0</);
    assert.ok(activityDescriptions('ZoneAnchorCreated').some((text) => /\/docnum:1\/trigger:OCR Trigger 2$/.test(text)));

    // The pin: a trigger on the label and the field's zone on the value, linked to it.
    await named(page, 'qmk_btn_mode_text').click();
    await clickCanvasButton(page, 'cvtozone');
    const linked = /<field datafield="Proveedor"[^>]*has_zone="1"[^]*?n="linkedtriggers">patcv_Proveedor_B12345678</;
    assert.ok(await until(() => linked.test(typeText()), true), typeText());
    assert.match(jobText(), /name="patcv_Proveedor_B12345678"/);
    assert.ok(await until(() => activityDescriptions('ZoneCreated').some((text) => /\/docnum:1\/field:Proveedor$/.test(text)), true));
  });
});
