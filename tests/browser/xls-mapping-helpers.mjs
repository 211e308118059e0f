// Shared by the spreadsheet mapping's browser tests: starts the mapping test server (the real
// session object with a test screen that opens the mapping dialog on five fixture documents)
// on a fresh data folder, signs "ana" in, and reads and drives the dialog's three tables.
import { signInAs, useTestServer, widget } from './helpers.mjs';
import { startSessionTestServer } from './test-server.mjs';

export { widget };

export function useMappingServer(test) {
  return useTestServer(test, () =>
    startSessionTestServer(['webserver', 'templates', 'xls_mapping_test_server'], {
      prefix: 'varn-xlsmap-',
      name: 'spreadsheet mapping test server',
      timeout: 30000,
    }));
}

// A new browser context of that window size signed in as "ana", on the test screen.
export function signIn(context, viewport = { width: 1280, height: 720 }) {
  return signInAs(context, 'ana', (page) => widget(page, 'open_map_0'), { viewport });
}

// The open message box whose text holds `text`.
export function messageBox(page, text) {
  return page.locator('.webui-dialog .modal-content:visible', {
    has: page.locator('.webui-msgbox-text', { hasText: text }),
  });
}

// Waits for the box showing `text`, gives its whole text and clicks `button` (a name or a
// pattern).
export async function answer(page, text, button = /^(Aceptar|Ok)$/) {
  const box = messageBox(page, text);
  await box.waitFor({ timeout: 20000 });
  const shown = (await box.locator('.webui-msgbox-text').textContent()).trim();
  await box.getByRole('button', { name: button }).click();
  await box.waitFor({ state: 'detached' });
  return shown;
}

export const YES = /^(Sí|Yes)$/;
export const NO = /^No$/;
export const CANCEL = /^(Cancelar|Cancel)$/;

// The mapping dialog's content.
export function mappingDialog(page) {
  return widget(page, 'xls_mapping').locator('.modal-content').first();
}

// Opens the mapping dialog on fixture document `n` and waits for its sheet view to be drawn.
export async function openMapping(page, n) {
  await widget(page, `open_map_${n}`).click();
  await widget(page, 'xls_mapping').locator('[data-name="xls_accept"]').waitFor();
}

// The rows drawn of a table view, each the trimmed texts of its cells in column order.
export function tableRows(page, name) {
  return widget(page, name).locator('.webui-tv-rows [data-r]').evaluateAll((rows) =>
    rows.map((row) => Array.from(row.querySelectorAll('[data-c]')).map((cell) => cell.textContent.trim())));
}

export function headers(page, name) {
  return widget(page, name).locator('.webui-tv-header .webui-tv-hcell').evaluateAll((cells) =>
    cells.map((cell) => cell.textContent.trim()));
}

// The cell of a table view's drawn row whose first cell is `first`, in column `column`.
export function cell(page, name, first, column) {
  return widget(page, name).locator('.webui-tv-rows [data-r]')
    .filter({ has: page.locator('[data-c="0"]', { hasText: new RegExp(`^\\s*${first}\\s*$`) }) })
    .locator(`[data-c="${column}"]`);
}

// Scrolls a table view to its end and gives its last drawn row. Each scroll to the end may
// draw a further window of rows: it scrolls again until the last row drawn stays the same.
export async function lastRow(page, name) {
  const view = widget(page, name);
  const scrollToEnd = () => view.evaluate((element) => {
    element.scrollTop = element.scrollHeight;
    element.dispatchEvent(new Event('scroll'));
    const rows = element.querySelectorAll('.webui-tv-rows [data-r]');
    return rows.length ? Number(rows[rows.length - 1].dataset.r) : -1;
  });
  let last = await scrollToEnd();
  for (let i = 0; i < 50; ++i) {
    await page.waitForTimeout(200);
    const now = await scrollToEnd();
    if (now === last && now >= 0) break;
    last = now;
  }
  const rows = await tableRows(page, name);
  return rows[rows.length - 1];
}

// Chooses `value` in the combo box of the mapping view's cell (row of header `header`).
export async function choose(page, header, column, value) {
  await cell(page, 'xls_mapview', header, column).click();
  const box = widget(page, 'xls_mapview').locator('select[data-name="xls_map_choice"]');
  await box.waitFor();
  await box.selectOption({ label: value });
  await box.waitFor({ state: 'detached' });
}

// Types `text` into the line edit of a table view's cell (by its row's first cell; the
// mapping view's unless `view` names another) and stores it with Enter.
export async function type(page, first, column, text, view = 'xls_mapview') {
  await cell(page, view, first, column).click();
  const edit = widget(page, view).locator('.webui-tv-rows input');
  await edit.waitFor();
  await edit.fill(text);
  await edit.press('Enter');
  await edit.waitFor({ state: 'detached' });
}

// The lines the test screen shows after one of its database buttons ran (its answers are
// numbered "#n").
export async function screenLines(page, button) {
  const before = await widget(page, 'result').textContent();
  await widget(page, button).click();
  await page.waitForFunction((old) => {
    const text = document.querySelector('[data-name="result"]').textContent;
    return text.startsWith('#') && text !== old;
  }, before);
  const text = await widget(page, 'result').textContent();
  return text.split('\n').slice(1).filter((line) => line !== '');
}

// The text of a combo box's chosen entry.
export function chosen(page, name) {
  return widget(page, name).evaluate((element) => element.options[element.selectedIndex]?.text ?? null);
}

// The texts of a combo box's entries.
export function entries(page, name) {
  return widget(page, name).locator('option').allTextContents();
}
