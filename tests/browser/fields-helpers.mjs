// Shared by the field properties' browser tests: starts the fields test server (the real
// session object with a test screen that opens the capture-zone dialog on the zones of a
// fixture batch) on a fresh data folder, signs users in, and reads the type file.
import { readFileSync } from 'node:fs';
import { signInAs, useTestServer, widget } from './helpers.mjs';
import { startSessionTestServer } from './test-server.mjs';

export { widget };

function startFieldsServer() {
  return startSessionTestServer(['webserver', 'fields', 'fields_test_server'], {
    prefix: 'varn-fields-',
    name: 'fields test server',
    timeout: 20000,
  });
}

// Server and browser started before the tests of a file, stopped after them.
export function useFieldsServer(test) {
  return useTestServer(test, startFieldsServer);
}

// A new browser context signed in as the user (password "<user>-pass"), on the test screen.
// Each reading runs the OCR engines under the progress dialog; on a loaded machine one can
// outlast the default wait of 30 s, so the waits here are longer.
export function signIn(context, user) {
  return signInAs(context, user, (page) => widget(page, 'open_Codigo'), {
    viewport: { width: 1280, height: 1000 },
    timeout: 90000,
  });
}

// The dialog, once open.
export function fieldDialog(page) {
  return widget(page, 'field_properties').locator('.modal-content').first();
}

// Opens the zone's properties from the test screen's button `button` ("open_Codigo", …).
export async function openZone(page, button) {
  await widget(page, button).click();
  const box = fieldDialog(page);
  await box.waitFor();
  return box;
}

// Waits until the test screen's result text is `text`.
export function resultIs(page, text) {
  return page.waitForFunction((expected) => document.querySelector('[data-name="result"]').textContent === expected, text);
}

// Closes the dialog with "Cerrar" and waits for its result; first the progress dialog of a
// reading still running must be gone (a click while it shows is not the dialog's).
export async function closeDialog(page) {
  await page.waitForFunction(() => ![...document.querySelectorAll('[data-name="progress_dialog"]')]
    .some((element) => element.offsetParent !== null));
  await widget(page, 'field_close').click();
  await resultIs(page, 'result 1');
}

// The stored attributes and properties of the zone of `field` in the type file.
export async function storedZone(page, field) {
  const file = await widget(page, 'type_file').textContent();
  const xml = readFileSync(file, 'utf8');
  const start = xml.search(new RegExp(`<field datafield="${field.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}"`));
  if (start < 0) return null;
  const end = xml.indexOf('</field>', start);
  const text = xml.slice(start, end < 0 ? undefined : end);
  const zone = { page_rule: Number(/page_rule="(-?\d+)"/.exec(text)?.[1]), properties: {} };
  for (const m of text.matchAll(/<p n="([^"]*)"[^>]*>([^<]*)<\/p>/g)) zone.properties[m[1]] = unescape(m[2]);
  for (const m of text.matchAll(/<p n="([^"]*)"[^>]*\/>/g)) zone.properties[m[1]] = '';
  return zone;
}

function unescape(text) {
  return text.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&apos;/g, "'").replace(/&amp;/g, '&');
}

// The result row's cells ("Conf.", "Valor", "Lectura", "Motor") and its classes.
export async function resultRow(page) {
  const row = widget(page, 'field_result').locator('tr').nth(1);
  return { cells: await row.locator('td').allTextContents(), classes: (await row.getAttribute('class')) ?? '' };
}

// Waits until the result row's "Valor" cell (or, with `column`, that cell) reads `expected`
// (a text or a regular expression); on a time-out the message shows what the row holds.
export async function valueShown(page, expected, column = 2) {
  const matches = (text) => (expected instanceof RegExp ? expected.test(text) : text === expected);
  const deadline = Date.now() + 60000;
  let row = null;
  while (Date.now() < deadline) {
    row = await resultRow(page);
    if (matches(row.cells[column - 1] ?? '')) return row;
    await page.waitForTimeout(100);
  }
  throw new Error(`the result row shows ${JSON.stringify(row)}, not ${expected}`);
}
