// Two editors on one document type in the workspace's template configuration (the fixture
// job "Plantillas", see programs/tests/varn_verify_testdata.cpp): a dialog that takes the
// type's edit lock shows it on the type panel at once, and the second editor's trigger action
// says who holds the type.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeDataFolder, query, startProgram } from './qmv-helpers.mjs';
import { startBrowser } from './helpers.mjs';
import { named, openBatch, verifyData } from './verify-workspace-helpers.mjs';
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
// the type.
async function openConfiguration(user) {
  const page = await openBatch(browser, server, data, user, keys[user], { action: 'batch_configure' });
  await named(page, 'qmk_main_toolbar').waitFor({ timeout: 30000 });
  await page.waitForFunction(() => {
    const status = document.querySelector('[data-name="doctype_status"]');
    return status && status.textContent !== 'Type status';
  });
  await named(page, 'qmk_btn_triggers').click();
  await named(page, 'qmk_trigger_tree').waitFor();
  return page;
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

test('a trigger dialog takes the type\'s lock and the panel shows it; the second editor is told who holds it',
  async () => {
    const ana = await openConfiguration('ana');
    const luis = await openConfiguration('luis');
    try {
      assert.equal(await lockTip(ana), 'Click to lock for editing');
      await clickTrigger(ana, 'ULTIMA');
      const dialog = named(ana, 'trigger_props').locator('.modal-content').first();
      await dialog.waitFor();
      assert.deepEqual(await readUntil(() => holderOf('Configurar'), (names) => names.length === 1), ['ana']);
      // The panel's button offers what a click does now: release the lock taken by the dialog.
      await ana.waitForFunction(() =>
        document.querySelector('[data-name="doctype_lock"]').title === 'Lock for editing');
      await named(ana, 'trigger_close').click();
      await dialog.waitFor({ state: 'hidden' });

      await clickTrigger(luis, 'ULTIMA');
      const notice = luis.locator('.webui-dialog .modal-content:visible')
        .filter({ hasText: 'Locked for editing by another user (ana)' });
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
