// Menus: a popup opened at the click with a checkable entry, a sub-menu and a disabled
// entry, closed by Escape and by its auto-hide delay; the navigation bar's user menu; a menu opened from a modal dialog; a split
// button; a navigation menu switching a stacked widget; radio buttons in a group.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useServerAndBrowser, widget } from './helpers.mjs';

const context = useServerAndBrowser(test);

async function openPage() {
  const page = await context.browser.newPage();
  await page.goto(`${context.server.url}menus`);
  await widget(page, 'report').waitFor({ state: 'attached' });
  return page;
}

async function textIs(page, name, text) {
  await page.waitForFunction(([name, text]) => document.querySelector(`[data-name="${name}"]`).textContent === text,
    [name, text]);
}

test('a popup opens at the click and its entries trigger, in a sub-menu too', async () => {
  const page = await openPage();
  const popup = widget(page, 'popup');
  const entry = (text) => popup.locator('.dropdown-item', { hasText: text });
  const opener = widget(page, 'open-popup');
  const box = await opener.boundingBox();
  await page.mouse.click(box.x + 10, box.y + 5);
  await popup.waitFor({ state: 'visible' });
  const placed = await popup.boundingBox();
  assert.ok(Math.abs(placed.x - (box.x + 10)) <= 2 && Math.abs(placed.y - (box.y + 5)) <= 2, JSON.stringify(placed));

  await entry('Marcar').click();
  await textIs(page, 'report', 'triggered Marcar on');
  await popup.waitFor({ state: 'hidden' });
  await textIs(page, 'hide-count', 'hidden 1');

  await opener.click();
  await entry('Más').hover();
  await entry('Sub A').click();
  await textIs(page, 'report', 'triggered Sub A');
  await popup.waitFor({ state: 'hidden' });

  await opener.click();
  await entry('Marcar').waitFor({ state: 'visible' });
  assert.equal(await entry('Marcar').locator('.webui-check').textContent(), '✓');
  await entry('Nada').click({ force: true });
  await page.keyboard.press('Escape');
  await popup.waitFor({ state: 'hidden' });
  await textIs(page, 'hide-count', 'hidden 3');
  assert.equal(await widget(page, 'report').textContent(), 'triggered Sub A');

  await opener.click();
  await entry('Uno').hover();
  await page.mouse.move(box.x + 600, box.y + 400);
  await popup.waitFor({ state: 'hidden' });
  await textIs(page, 'hide-count', 'hidden 4');
  await page.close();
});

test('the user menu drops down from the navigation bar; a menu opens over a modal dialog', async () => {
  const page = await openPage();
  const bar = widget(page, 'navbar');
  const start = page.url();
  await widget(page, 'user-item').locator('> a').click();
  await bar.locator('.dropdown-item', { hasText: 'Cerrar sesión' }).click();
  await textIs(page, 'report', 'selected /logout');
  await bar.locator('.nav-link', { hasText: 'Lotes' }).click();
  await textIs(page, 'report', 'selected /Batches');
  assert.ok(await bar.locator('.nav-link.active', { hasText: 'Lotes' }).isVisible());
  assert.equal(page.url(), start);

  await widget(page, 'open-dialog').click();
  await widget(page, 'dialog-menu-button').click();
  await page.locator('.webui-popup .dropdown-item', { hasText: '0123456789' }).click();
  await textIs(page, 'report', 'dialog 0123456789');
  await widget(page, 'dialog-menu-button').waitFor({ state: 'detached' });
  await page.close();
});

test('a split button opens its menu, a menu switches a stacked widget, radios report their id, a label click is one', async () => {
  const page = await openPage();
  const split = widget(page, 'split');
  const splitMenu = page.locator('.webui-popup', { hasText: 'Pegar' });
  await split.locator('button').first().click();
  await splitMenu.locator('.dropdown-item', { hasText: 'Pegar' }).click();
  await textIs(page, 'report', 'split Pegar');
  const toggle = split.locator('button.dropdown-toggle');
  await toggle.click();
  await splitMenu.waitFor({ state: 'visible' });
  await toggle.click();
  await splitMenu.waitFor({ state: 'hidden' });

  await widget(page, 'pages-menu').locator('.nav-link', { hasText: 'Dos' }).click();
  await textIs(page, 'report', 'page 1');
  assert.ok(await page.getByText('página dos').isVisible());
  assert.ok(!(await page.getByText('página uno').isVisible()));

  const radios = widget(page, 'radios');
  await radios.getByText('Hoy').click();
  await textIs(page, 'report', 'checked 1 Hoy');
  await radios.getByText('Recordar').click();
  await widget(page, 'check-last').click();
  await textIs(page, 'report', 'checked 2');
  assert.equal(await widget(page, 'click-count').textContent(), 'clicks 1', 'a label click is one click');
  assert.ok(await radios.getByLabel('Recordar').isChecked());
  assert.ok(await radios.getByLabel('Ayer').isChecked());
  assert.ok(!(await radios.getByLabel('Hoy').isChecked()));
  await page.close();
});
