// The header bar: menus by the user's rights, the selected entry, switching screens, and the
// logout question.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WINDOW_SIZES, assertMenuWhole, assertVisible, saveScreenshot, signInAs } from './helpers.mjs';
import { sessionRows, signIn, useServicesServer, widget } from './services-helpers.mjs';

const context = useServicesServer(test);

const mainEntries = (page) => widget(page, 'qmk_main_menu').locator('a.nav-link').allTextContents();
const popupEntries = (page) => widget(page, 'qmk_user_popup').locator(':scope > li').evaluateAll(
  (items) => items.map((item) => (item.getAttribute('role') === 'separator' ? '---' : item.textContent)));

async function openUserMenu(page, user) {
  await widget(page, 'qmk_user_menu').getByText(user, { exact: true }).click();
  await widget(page, 'qmk_user_popup').waitFor();
}

test('menus follow the user\'s rights', async () => {
  const cases = [
    { user: 'ana', main: ['Dashboard', 'Documents', 'Batches'], popup: ['Edit my account', 'Log out'] },
    {
      user: 'admin',
      main: ['Dashboard', 'Documents', 'Batches', 'Jobs', 'Users', 'Entities', 'Templates', 'Reports', 'Administration'],
      popup: ['Environment', 'User activity', '---', 'Edit my account', 'Log out'],
    },
  ];
  for (const { user, main, popup } of cases) {
    const session = await signIn(context, user);
    assert.deepEqual(await mainEntries(session.page), main, user);
    assert.equal(await widget(session.page, 'qmk_main_menu').locator('a.nav-link.active').textContent(), 'Dashboard');
    await openUserMenu(session.page, user);
    assert.deepEqual(await popupEntries(session.page), popup, user);
    await session.close();
  }
});

test('the header and the administrator\'s user menu are whole at each size', async () => {
  const { page, close } = await signIn(context, 'admin');
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    await assertVisible(widget(page, 'qmk_header'), 'the header');
    for (const entry of await widget(page, 'qmk_main_menu').locator('a.nav-link').all())
      await assertVisible(entry, `main menu entry "${await entry.textContent()}"`);
    await openUserMenu(page, 'admin');
    await assertMenuWhole(widget(page, 'qmk_user_popup'), `the user menu at ${size.width}x${size.height}`);
    await saveScreenshot(page, 'header-user-menu');
    await page.keyboard.press('Escape');
    await widget(page, 'qmk_user_popup').waitFor({ state: 'hidden' });
  }
  await close();
});

test('the sign-out question of a Spanish session has Spanish buttons', async () => {
  const { page, close } = await signInAs(context, 'ana', (p) => widget(p, 'who'), { locale: 'es-ES' });
  await openUserMenu(page, 'ana');
  await widget(page, 'qmk_user_popup').getByText('Cerrar sesión').click();
  const question = page.locator('.webui-dialog .modal-content:visible');
  await question.waitFor();
  const buttons = (await question.locator('.modal-footer button').allTextContents()).map((t) => t.trim());
  assert.deepEqual(buttons, ['Sí', 'Cancelar']);
  await question.getByRole('button', { name: 'Cancelar' }).click();
  await question.waitFor({ state: 'detached' });
  await close();
});

test('a menu entry opens its screen with its entry selected', async () => {
  const { page, close } = await signIn(context, 'ana');
  await widget(page, 'qmk_main_menu').getByText('Batches').click();
  await page.getByText('Screen not available.').waitFor();
  assert.equal(await widget(page, 'qmk_main_menu').locator('a.nav-link.active').textContent(), 'Batches');
  await close();
});

test('logout asks first; Cancel keeps the session and Yes ends it', async () => {
  const ana = await signIn(context, 'ana');
  const luis = await signIn(context, 'luis');
  await openUserMenu(ana.page, 'ana');
  await widget(ana.page, 'qmk_user_popup').getByText('Log out').click();
  const question = ana.page.locator('.modal-content', { hasText: 'Do you want to close the current session: ana?' });
  await question.getByRole('button', { name: 'Cancel' }).click();
  await question.waitFor({ state: 'detached' });
  await widget(ana.page, 'who').waitFor();
  assert.match(await sessionRows(luis.page, (rows) => rows.includes('ana@')), /ana@/);

  await openUserMenu(ana.page, 'ana');
  await widget(ana.page, 'qmk_user_popup').getByText('Log out').click();
  await question.getByRole('button', { name: 'Yes' }).click();
  await widget(ana.page, 'user').waitFor();
  assert.doesNotMatch(await sessionRows(luis.page, (rows) => !rows.includes('ana@')), /ana@/);
  await ana.close();
  await luis.close();
});

test('signing out ends the session on the server at once: a replayed event of the old page gets 410', async () => {
  const ana = await signIn(context, 'ana');
  let lastEvent = null;
  ana.page.on('request', (request) => {
    if (request.method() === 'POST' && request.url().endsWith('/_ev')) lastEvent = request;
  });
  await openUserMenu(ana.page, 'ana');
  assert.ok(lastEvent, 'the menu click went out as an event');
  const replay = { url: lastEvent.url(), headers: await lastEvent.allHeaders(), data: lastEvent.postData() };
  await widget(ana.page, 'qmk_user_popup').getByText('Log out').click();
  const question = ana.page.locator('.modal-content', { hasText: 'Do you want to close the current session: ana?' });
  await question.getByRole('button', { name: 'Yes' }).click();
  await widget(ana.page, 'user').waitFor();
  const answer = await ana.page.context().request.post(replay.url, { headers: replay.headers, data: replay.data });
  assert.equal(answer.status(), 410);
  await ana.close();
});
