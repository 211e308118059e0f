// The session's language whatever way the session starts: a Spanish browser that opens the
// verification workspace from a one-time action link keeps Spanish when the link's user has
// no language of their own, and takes the user's language when they have one, as signing in does.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { query, testData } from './qmv-helpers.mjs';
import { saveScreenshot } from './helpers.mjs';
import { named, useWorkspaceServer } from './verify-workspace-helpers.mjs';

const workspace = useWorkspaceServer(test, 'ana', 'Ana-pass-1');
const { data } = workspace;

function setLanguage(user, language) {
  query(data, "DELETE FROM qmv_user_params WHERE property = 'ui_language' AND usr_id = " +
    `(SELECT id FROM qmv_users WHERE name = '${user}')`);
  if (language) {
    query(data, "INSERT INTO qmv_user_params (usr_id, property, value) " +
      `SELECT id, 'ui_language', '${language}' FROM qmv_users WHERE name = '${user}'`);
  }
}

// The workspace of the batch opened in a Spanish browser from a one-time link of the user.
async function openFromLink(user) {
  const code = testData(data, 'acc', 'batch_index', user, workspace.key);
  const context = await workspace.browser.newContext({ locale: 'es-ES', viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  await page.goto(workspace.server.url + '?acc=' + code);
  await named(page, 'qmk_main_toolbar').waitFor({ timeout: 30000 });
  return page;
}

async function leave(page) {
  await named(page, 'qmk_btn_home').click();
  await named(page, 'qmk_error_screen').waitFor();
  await page.context().close();
}

const cookie = async (page) => (await page.context().cookies()).find((c) => c.name === 'qmk_lang')?.value;

test('an action link in a Spanish browser opens the workspace in Spanish; a user\'s own language wins', async () => {
  for (const { language, home, previous, kept } of [
    { language: '', home: 'Cerrar', previous: 'Documento anterior [RePag]', kept: undefined },
    { language: 'spanish', home: 'Cerrar', previous: 'Documento anterior [RePag]', kept: undefined },
    { language: 'english', home: 'Close', previous: 'Previous document [PgUp]', kept: 'english' },
  ]) {
    setLanguage('ana', language);
    const page = await openFromLink('ana');
    await saveScreenshot(page, `session-language-workspace-${language || 'none'}`);
    assert.equal((await named(page, 'qmk_btn_home').textContent()).trim(), home, `user language "${language}"`);
    assert.equal(await named(page, 'qmk_btn_prev_doc').getAttribute('title'), previous, `user language "${language}"`);
    assert.equal(await cookie(page), kept, `the language cookie for "${language}"`);
    await leave(page);
  }
});
