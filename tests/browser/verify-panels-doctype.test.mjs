// The workspace in template configuration on the fixture job "Plantillas" (see
// programs/tests/varn_verify_testdata.cpp): the document-type panel with two editors (lock
// and release, the other user's tooltip, the status buttons with and without the lock,
// "configured" checking the type in, the reset and its activity row, offset detection, the
// notes count), the pending tasks (types in each state, an unused type, an 81-character
// name, the cap of a batch of 120 types) and the trigger tree's marks with one dialog per click.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WINDOW_SIZES, assertVisible, saveScreenshot, startBrowser } from './helpers.mjs';
import { makeDataFolder, query, startProgram } from './qmv-helpers.mjs';
import { named, openBatch, triggerTreeRows, verifyData } from './verify-workspace-helpers.mjs';

const data = makeDataFolder();
let server;
let browser;
let batchKey;
let otherKey;
let anaId;

test.before(async () => {
  server = await startProgram(data);
  browser = await startBrowser();
  batchKey = verifyData(data, '--templates', 'ana', 'Ana-pass-1', 'editor');
  // A batch of its own for the second editor, with documents of the same types.
  otherKey = verifyData(data, '--templates', 'luis', 'Luis-pass-1', 'editor', 'PL002');
  anaId = query(data, "SELECT id FROM qmv_users WHERE name = 'ana'")[0][0];
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  data.remove();
});

function typeRow(name) {
  const [row] = query(data, `SELECT id_type, status, editstatus, id_edituser FROM qmv_jobtypes WHERE name = '${name}'`);
  return { id: row[0], status: row[1], editstatus: row[2], holder: row[3] };
}

async function until(read, expected) {
  const deadline = Date.now() + 15000;
  let value = read();
  while (JSON.stringify(value) !== JSON.stringify(expected) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    value = read();
  }
  return value;
}

async function openConfiguration(user, key = batchKey) {
  const page = await openBatch(browser, server, data, user, key, { action: 'batch_configure' });
  await named(page, 'qmk_main_toolbar').waitFor({ timeout: 30000 });
  await named(page, 'varn_doctype_props').waitFor();
  // The panel shows its built state until the workspace hands it the document's type.
  await page.waitForFunction(() => {
    const status = document.querySelector('[data-name="doctype_status"]');
    return status && status.textContent !== 'Type status';
  });
  return page;
}

async function leave(page) {
  await named(page, 'qmk_btn_home').click({ timeout: 5000 }).catch(() => {});
  await named(page, 'qmk_error_screen').waitFor({ timeout: 10000 }).catch(() => {});
  await page.context().close();
}

async function answer(page, text, button) {
  const box = page.locator('.webui-dialog .modal-content:visible').filter({ hasText: text });
  await box.waitFor();
  await box.getByRole('button', { name: button, exact: true }).click();
  await box.waitFor({ state: 'hidden' });
}

const tip = (page, name) => named(page, name).getAttribute('title');

test('two editors: the lock, the status buttons, "configured" checking in, the reset and offset detection',
  async () => {
    const ana = await openConfiguration('ana');
    try {
      assert.match(await named(ana, 'varn_doctype_props').textContent(), /Document type properties/);
      assert.equal(await named(ana, 'doctype_status').textContent(), 'Not configured (v1)');
      assert.equal(await named(ana, 'doctype_status').evaluate((text) => getComputedStyle(text).color), 'rgb(255, 0, 0)');
      assert.equal(await tip(ana, 'doctype_lock'), 'Click to lock for editing');
      assert.equal((await named(ana, 'doctype_notes').textContent()).trim(), 'No notes');
      assert.ok(await named(ana, 'doctype_configured').isDisabled(), 'no status change without the lock');
      assert.equal(await named(ana, 'doctype_save').isVisible(), false);
      await named(ana, 'doctype_lock').click();
      assert.deepEqual(await until(() => typeRow('Configurar').holder, anaId), anaId);
      await ana.waitForFunction(() => document.querySelector('[data-name="doctype_lock"]').title === 'Lock for editing');
      await named(ana, 'doctype_save').waitFor();
      assert.equal(await named(ana, 'doctype_configured').isDisabled(), false);
      // Held: every control the user may click is there at both window sizes.
      for (const size of WINDOW_SIZES) {
        await ana.setViewportSize(size);
        for (const name of ['doctype_lock', 'doctype_save', 'doctype_reset', 'doctype_notes', 'doctype_toreview',
          'doctype_configured', 'doctype_refine']) {
          await named(ana, name).scrollIntoViewIfNeeded();
          await assertVisible(named(ana, name), `${name} at ${size.width}x${size.height}`);
        }
        await saveScreenshot(ana, 'doctype-props');
      }

      const luis = await openConfiguration('luis', otherKey);
      try {
        await luis.waitForFunction(() => document.querySelector('[data-name="doctype_lock"]').title ===
          'Locked for editing by another user (ana)');
        assert.ok(await named(luis, 'doctype_toreview').isDisabled());
        assert.ok(await named(luis, 'doctype_offset_detection').locator('input').isDisabled());
        assert.equal(await named(luis, 'doctype_save').isVisible(), false);
        await saveScreenshot(luis, 'doctype-props-other');
      } finally {
        await leave(luis);
      }

      await named(ana, 'doctype_toreview').click();
      assert.equal(await until(() => typeRow('Configurar').status, 'toreview'), 'toreview');
      await ana.waitForFunction(() => document.querySelector('[data-name="doctype_status"]').textContent ===
        'Needs review (v1)');
      assert.equal(typeRow('Configurar').editstatus, '1', 'to review keeps the lock');

      const offset = named(ana, 'doctype_offset_detection').locator('input');
      assert.equal(await offset.isChecked(), true);
      await offset.uncheck();
      const activities = () => query(data, "SELECT Description FROM qmv_user_activity WHERE activity = " +
        "'UserDocumentTypeChanged' ORDER BY id").map((row) => row[0]);
      assert.deepEqual(await until(activities, ['offset detection set to false']), ['offset detection set to false']);
      await offset.check();
      assert.deepEqual(await until(activities, ['offset detection set to false', 'offset detection set to true']),
        ['offset detection set to false', 'offset detection set to true']);

      await named(ana, 'doctype_reset').click();
      await answer(ana, 'Are you sure?', 'Cancel');
      assert.equal(activities().length, 2);
      await named(ana, 'doctype_reset').click();
      await answer(ana, 'Are you sure?', 'Yes');
      assert.equal((await until(activities, [...activities().slice(0, 2), 'Document Type Reset']))[2],
        'Document Type Reset');
      assert.equal(await until(() => typeRow('Configurar').status, 'toconfigure'), 'toconfigure');

      // Refining by text: after the hint the canvas waits for the text the new type needs.
      await named(ana, 'doctype_refine').click();
      const hint = ana.locator('.webui-dialog .modal-content:visible', { has: ana.locator('.webui-msgbox-text') });
      await hint.waitFor();
      await hint.getByRole('button').click();
      await hint.waitFor({ state: 'hidden' });
      await ana.waitForFunction(() => getComputedStyle(document.querySelector('[data-name="qmk_imagew_canvas"] canvas') ??
        document.querySelector('[data-name="qmk_imagew_canvas"]')).cursor.includes('document_center.png'));

      await named(ana, 'doctype_configured').click();
      assert.deepEqual(await until(() => [typeRow('Configurar').status, typeRow('Configurar').editstatus],
        ['configured', '0']), ['configured', '0']);
      await ana.waitForFunction(() =>
        document.querySelector('[data-name="doctype_lock"]').title === 'Click to lock for editing');
      assert.equal(await named(ana, 'doctype_status').textContent(), 'Configured (v1)');
    } finally {
      await leave(ana);
    }
  });

// The entries of the task list as their texts.
function entries(page) {
  return named(page, 'tasks_list').locator('[data-name="task_entry"]').allTextContents();
}

test('pending tasks: the types that need work and that the batch uses, cut names, the chosen entry', async () => {
  query(data, "UPDATE qmv_jobtypes SET status = 'toreview' WHERE name = 'Revisar'");
  query(data, `UPDATE qmv_jobtypes SET status = 'configured', editstatus = 1, id_edituser = '${anaId}' ` +
    "WHERE name = 'Listo'");
  query(data, "UPDATE qmv_jobtypes SET status = 'configured', editstatus = 0 WHERE name = 'Configurar'");
  const page = await openConfiguration('ana');
  try {
    const shown = await entries(page);
    assert.deepEqual(shown.slice(0, 3), ['History', 'Searches', 'View all']);
    const long = 'N' + 'x'.repeat(79) + '...';
    assert.deepEqual(shown.slice(3).sort(), ['Listo (1 docs)', `${long} (1 docs)`, 'Revisar (1 docs)'].sort());
    assert.ok(!shown.some((text) => /Sin uso|Configurar/.test(text)), 'unused and configured types are left out');
    const list = named(page, 'tasks_list').locator('[data-name="task_entry"]');
    const held = list.filter({ hasText: 'Listo' });
    assert.match(await held.locator('img').getAttribute('src'), /lock_open\.png$/);
    assert.equal(await held.getAttribute('title'), 'Check in type: Listo (1 document(s))');
    assert.equal(await list.filter({ hasText: 'Nxxx' }).getAttribute('title'),
      `Configure type: N${'x'.repeat(80)} (1 document(s))`);
    const background = (n) => list.nth(n).evaluate((element) => getComputedStyle(element).backgroundColor);
    assert.equal(await background(0), 'rgb(255, 250, 205)');
    assert.notEqual(await background(1), 'rgb(255, 250, 205)');
    assert.equal(await background(2), 'rgb(255, 250, 205)');
    await held.click();
    const border = (locator) => locator.evaluate((element) => getComputedStyle(element).borderTopStyle);
    // The mark follows the server's answer to the click: read it once it has come (or 10 s on).
    const borderOnceSettled = async (locator, wanted) => {
      for (let i = 0; i < 100 && (await border(locator)) !== wanted; ++i) await page.waitForTimeout(100);
      return border(locator);
    };
    assert.equal(await borderOnceSettled(held, 'dotted'), 'dotted');
    // "View all" shows every document again (History and Searches open their dialogs).
    await list.nth(2).click();
    assert.equal(await borderOnceSettled(list.nth(2), 'dotted'), 'dotted');
    assert.equal(await borderOnceSettled(held, 'none'), 'none');
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      await assertVisible(named(page, 'tasks_refresh'), `refresh at ${size.width}x${size.height}`);
      await saveScreenshot(page, 'doctype-tasks');
    }
  } finally {
    await leave(page);
  }
});

test('pending tasks stop at 100 entries with "More than 100 items..."', async () => {
  const key = verifyData(data, '--templates', 'ana', 'Ana-pass-1', 'editor', 'PL120');
  const page = await openConfiguration('ana', key);
  try {
    await named(page, 'tasks_list').getByText('More than 100 items...').waitFor();
    const shown = await entries(page);
    assert.equal(shown.length, 101);
    assert.deepEqual(shown.slice(0, 3), ['History', 'Searches', 'View all']);
  } finally {
    await leave(page);
  }
});

test('the trigger tree marks what the pages found, and a click opens one dialog', async () => {
  const page = await openConfiguration('ana');
  try {
    await named(page, 'qmk_btn_triggers').click();
    await named(page, 'qmk_trigger_tree').waitFor();
    await page.waitForFunction(() => document.querySelectorAll('[data-name="qmk_trigger_tree"] .webui-tree-node')
      .length > 5);
    assert.match(await named(page, 'qmk_trigger_tree').textContent(), /Triggers/);
    assert.deepEqual(await triggerTreeRows(page), [
      'Trigger engine v1 graph_fork2.png',
      'Configurar document_header.png',
      'ULTIMA nav_down_right.png',
      'NUNCA sign_warning.png',
      'Current page type document_text.png',
      'Global graph_fork2.png',
      'ULTIMA nav_right.png',
      'NUNCA nav_right.png',
      'GLOBAL nav_right.png',
    ]);
    const ids = await named(page, 'qmk_trigger_tree').locator('[data-c="1"]').allTextContents();
    assert.equal(ids.filter((id) => /^[0-9A-F-]{36}$/i.test(id)).length, 5);
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      await assertVisible(named(page, 'qmk_trigger_tree'), `the tree at ${size.width}x${size.height}`);
      await saveScreenshot(page, 'trigger-tree');
    }
    for (let round = 0; round < 2; round += 1) {
      await named(page, 'qmk_trigger_tree').locator('[data-c="0"]', { hasText: 'ULTIMA' }).first().click();
      const dialog = named(page, 'trigger_props').locator('.modal-content').first();
      await dialog.waitFor();
      assert.equal(await dialog.count(), 1, `one dialog in round ${round}`);
      assert.equal(await named(page, 'trigger_name').inputValue(), 'ULTIMA');
      await named(page, 'trigger_close').click();
      await dialog.waitFor({ state: 'hidden' });
      assert.equal(await page.locator('[data-name="trigger_props"] .modal-content').count(), 0);
    }
  } finally {
    await leave(page);
  }
});
