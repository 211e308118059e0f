// Shared by the browser tests of the document types, spreadsheet types and master keys pages:
// their test data through the core, the standard buttons of a question, and table rows.
import { execFileSync } from 'node:child_process';
import { dialogWithTitle } from './jobs-helpers.mjs';
import { buildPath } from './test-server.mjs';

// Runs programs/varn_doctypes_testdata on the data folder and returns what it prints.
export function doctypesData(data, ...args) {
  return execFileSync(buildPath('programs/varn_doctypes_testdata'), args, {
    env: { ...process.env, ...data.env },
    encoding: 'utf8',
  }).trim();
}

// The standard buttons as the session's language shows them.
export const BUTTONS = { Ok: /^\s*(Ok|OK|Aceptar)\s*$/, Yes: /^\s*(Yes|Sí)\s*$/, Cancel: /^\s*(Cancel|Cancelar)\s*$/ };

// Answers the message box `title` showing `text` with `button`.
export async function answer(page, title, text, button) {
  const box = dialogWithTitle(page, title);
  await box.getByText(text, { exact: true }).waitFor();
  await box.locator('.modal-footer button', { hasText: BUTTONS[button] }).click();
  await box.waitFor({ state: 'detached' });
}

// The body row of `table` whose cells hold the exact text `text`.
export function rowWith(table, text) {
  return table.locator('tr', { has: table.page().getByText(text, { exact: true }) });
}

// The texts of column `column` of the body rows (header row left out).
export async function columnTexts(table, column) {
  return table.locator('tr').evaluateAll((rows, at) => rows.slice(1).map((row) => {
    const cell = row.children[at];
    return cell ? cell.textContent.trim() : '';
  }), column);
}
