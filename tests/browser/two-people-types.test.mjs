// Two editors on one document type in the workspace's template configuration (the fixture
// job "Plantillas", see programs/tests/varn_verify_testdata.cpp): a dialog that takes the
// type's edit lock (a trigger's or a zone's properties) shows it on the type panel at once,
// and the second editor's trigger or zone action says who holds the type.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeDataFolder, query, startProgram } from './qmv-helpers.mjs';
import { startBrowser } from './helpers.mjs';
import { drag, named, openBatch, verifyData, view } from './verify-workspace-helpers.mjs';
import { readUntil } from './two-people-helpers.mjs';

const data = makeDataFolder();
let server;
let browser;
const keys = {};

test.before(async () => {
  server = await startProgram(data);
  browser = await startBrowser();
  keys.ana = verifyData(data, '--templates', 'ana', 'Ana-pass-1', 'editor');
  // A batch of its own for the second editor, with documents of the same types.
  keys.luis = verifyData(data, '--templates', 'luis', 'Luis-pass-1', 'editor', 'PL002');
  // The areas fixture's type "Capturas" has the zone "Codigo" on every page.
  keys.eva = verifyData(data, '--areas', 'eva', 'Eva-pass-1', 'editor');
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  data.remove();
});

function holderOf(type) {
  return query(data, `SELECT qmv_users.name FROM qmv_jobtypes JOIN qmv_users ON qmv_users.id = qmv_jobtypes.id_edituser ` +
    `WHERE qmv_jobtypes.name = '${type}' AND qmv_jobtypes.editstatus = '1'`).map((row) => row[0]);
}

// The workspace in template configuration (an English session), once the type panel shows
// the type's lock.
async function openConfiguration(user) {
  const page = await openBatch(browser, server, data, user, keys[user], { action: 'batch_configure' });
  await named(page, 'qmk_main_toolbar').waitFor({ timeout: 30000 });
  // The lock button shows its built tip until the workspace hands the panel the document's type.
  await page.waitForFunction(() => {
    const lock = document.querySelector('[data-name="doctype_lock"]');
    return lock && lock.title !== 'Locked for editing';
  });
  return page;
}

async function openTriggerTree(page) {
  await named(page, 'qmk_btn_triggers').click();
  await named(page, 'qmk_trigger_tree').waitFor();
}

// Clicks the button the canvas engine draws on a zone under the pointer (found by its code).
async function clickZoneButton(page, zone, code) {
  const { id, object } = await (await page.waitForFunction((label) => {
    const element = document.querySelector('[data-name="qmk_imagew_canvas"]');
    const engine = window.qmk_imagew_canvas_engine;
    if (!element || !engine || engine.state(element.id).waiting) return null;
    const object = engine.objects(element.id).find((candidate) => candidate.t === '1' && candidate.lab === label);
    return object ? { id: element.id, object } : null;
  }, zone, { timeout: 30000 })).jsonValue();
  const shown = await view(page);
  const box = await page.locator(`#pl_c${id}`).boundingBox();
  const middle = { x: (object.x + object.sx / 2) * shown.state.zoom + shown.state.xoff,
    y: (object.y + object.sy / 2) * shown.state.zoom + shown.state.yoff };
  await page.mouse.move(box.x + middle.x, box.y + middle.y);
  const button = await (await page.waitForFunction(([canvas, wanted]) => window.qmk_imagew_canvas_engine
    .buttons(canvas).find((candidate) => candidate.obj_code === wanted), [id, code])).jsonValue();
  await page.mouse.click(box.x + (button.ptrect.x + button.ptrect.sx) / 2, box.y + (button.ptrect.y + button.ptrect.sy) / 2);
}

// Draws a zone for the field in the zones mode, as an editor does.
async function drawZone(page, field, from, to) {
  await named(page, field).click();
  await named(page, 'qmk_btn_mode_zones').click();
  await page.waitForFunction(() => document.querySelector('[data-name="qmk_btn_mode_zones"]')
    .classList.contains('btn-success'));
  await view(page);
  await drag(page, from, to);
}

function noticeOfHolder(page, holder) {
  return page.locator('.webui-dialog .modal-content:visible')
    .filter({ hasText: `Locked for editing by another user (${holder})` });
}

function lockTipIs(page, tip) {
  return page.waitForFunction((wanted) => document.querySelector('[data-name="doctype_lock"]').title === wanted, tip);
}

function lockTip(page) {
  return named(page, 'doctype_lock').getAttribute('title');
}

async function clickTrigger(page, name) {
  await named(page, 'qmk_trigger_tree').locator('[data-c="0"]', { hasText: name }).first().click();
}

async function leave(page) {
  await named(page, 'qmk_btn_home').click({ timeout: 5000 }).catch(() => {});
  await named(page, 'qmk_error_screen').waitFor({ timeout: 10000 }).catch(() => {});
  await page.context().close();
}

test('a trigger dialog takes the type\'s lock and the panel shows it; the second editor\'s trigger and zone are told',
  async () => {
    const ana = await openConfiguration('ana');
    const luis = await openConfiguration('luis');
    await openTriggerTree(ana);
    try {
      assert.equal(await lockTip(ana), 'Click to lock for editing');
      await clickTrigger(ana, 'ULTIMA');
      const dialog = named(ana, 'trigger_props').locator('.modal-content').first();
      await dialog.waitFor();
      assert.deepEqual(await readUntil(() => holderOf('Configurar'), (names) => names.length === 1), ['ana']);
      // The panel's button offers what a click does now: release the lock taken by the dialog.
      await lockTipIs(ana, 'Lock for editing');
      await named(ana, 'trigger_close').click();
      await dialog.waitFor({ state: 'hidden' });

      // The second editor's zone drawn and trigger clicked say who holds the type.
      const notice = noticeOfHolder(luis, 'ana');
      await drawZone(luis, 'field_Importe', [40, 200], [360, 320]);
      await notice.waitFor();
      await notice.getByRole('button').click();
      await notice.waitFor({ state: 'hidden' });
      await openTriggerTree(luis);
      await clickTrigger(luis, 'ULTIMA');
      await notice.waitFor();
      assert.equal(await named(luis, 'trigger_props').locator('.modal-content').count(), 0);
      await notice.getByRole('button').click();
      await notice.waitFor({ state: 'hidden' });
      assert.deepEqual(holderOf('Configurar'), ['ana']);

      // Released on the panel, the type is free for the second editor's dialog.
      await named(ana, 'doctype_lock').click();
      assert.deepEqual(await readUntil(() => holderOf('Configurar'), (names) => names.length === 0), []);
      await clickTrigger(luis, 'ULTIMA');
      await named(luis, 'trigger_props').locator('.modal-content').first().waitFor();
      assert.deepEqual(await readUntil(() => holderOf('Configurar'), (names) => names.length === 1), ['luis']);
      await named(luis, 'trigger_close').click();
    } finally {
      await leave(luis);
      await leave(ana);
    }
  });

test('a zone\'s properties dialog takes the type\'s lock and the panel shows it', async () => {
  const eva = await openConfiguration('eva');
  try {
    assert.equal(await lockTip(eva), 'Click to lock for editing');
    await clickZoneButton(eva, 'Codigo', 'ocrp');
    const dialog = named(eva, 'field_properties').locator('.modal-content').first();
    await dialog.waitFor();
    assert.deepEqual(await readUntil(() => holderOf('Capturas'), (names) => names.length === 1), ['eva']);
    await lockTipIs(eva, 'Lock for editing');
    await named(eva, 'field_close').click();
    await dialog.waitFor({ state: 'hidden' });
  } finally {
    await leave(eva);
  }
});
