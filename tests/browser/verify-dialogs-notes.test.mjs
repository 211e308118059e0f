// The notes dialog on a document of the fixture batch: an object without notes opens ready
// to write, a saved note is listed with its state, an editor resolves it, a user who is not
// an editor only sees states, and markup in a note is filtered.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dialog, resultIs, signIn, useDialogsServer, widget } from './verify-dialogs-helpers.mjs';

const context = useDialogsServer(test);

async function openNotes(page, button = 'open_notes') {
  await widget(page, button).click();
  const box = dialog(page, 'notes_dialog');
  await box.waitFor();
  return box;
}

async function closeNotes(page, box) {
  // Closing deletes nothing: its icon is no trash can.
  assert.match(await box.locator('[data-name="notes_close"] img').getAttribute('src'), /check\.png$/);
  await box.getByRole('button', { name: 'Close' }).click();
  await box.waitFor({ state: 'detached' });
}

const states = (box) => box.locator('[data-name="note_state"]').evaluateAll(
  (buttons) => buttons.map((button) => `${button.dataset.state}:${button.disabled ? 'off' : 'on'}`));

test('an editor adds a note and resolves it; the state stays for the next opening', async () => {
  const { page, close } = await signIn(context, 'ana');
  let box = await openNotes(page);
  assert.ok(await box.locator('[data-name="new_note"]').isVisible());
  assert.equal((await box.locator('[data-name="add_note"]').textContent()).trim(), 'Save note');
  await box.locator('[data-name="new_note"]').fill('<b>Falta</b> el sello<script>window.hit = 1</script>');
  await box.locator('[data-name="add_note"]').click();
  await box.locator('[data-name="note_state"]').waitFor();
  assert.deepEqual(await states(box), ['INFO:on']);
  assert.equal((await box.locator('[data-name="add_note"]').textContent()).trim(), 'Add note');
  assert.ok(await box.locator('[data-name="new_note"]').isHidden());
  assert.equal(await box.locator('[data-name="notes_table"] script').count(), 0);
  assert.equal(await page.evaluate(() => window.hit), undefined);
  assert.match(await box.locator('[data-name="notes_table"] h4').textContent(), /ana/);

  await box.locator('[data-name="note_state"]').click();
  await page.getByText('Mark as solved').click();
  await page.waitForFunction(() => document.querySelector('[data-name="note_state"]').dataset.state === 'SOLVED');
  assert.match(await box.locator('[data-name="note_state"] img').getAttribute('src'), /checkbox\.png$/);
  await closeNotes(page, box);
  await resultIs(page, 'notes closed');

  box = await openNotes(page);
  assert.deepEqual(await states(box), ['SOLVED:on']);
  assert.ok(await box.locator('[data-name="new_note"]').isHidden());
  // The first click only opens the text area.
  await box.locator('[data-name="add_note"]').click();
  await box.locator('[data-name="new_note"]').waitFor({ state: 'visible' });
  assert.equal((await box.locator('[data-name="add_note"]').textContent()).trim(), 'Save note');
  assert.equal(await box.locator('[data-name="note_state"]').count(), 1);
  await closeNotes(page, box);
  await close();
});

test('Delete note asks first; the note keeps its row with the delete icon', async () => {
  const { page, close } = await signIn(context, 'ana');
  const box = await openNotes(page, 'open_type_notes');
  await box.locator('[data-name="new_note"]').fill('Revisar el tipo');
  await box.locator('[data-name="add_note"]').click();
  await box.locator('[data-name="note_state"]').waitFor();
  const ask = async () => {
    await box.locator('[data-name="note_state"]').click();
    await page.getByText('Delete note').click();
    return page.locator('.modal-content', { hasText: 'Are you sure?' });
  };
  let question = await ask();
  await question.getByRole('button', { name: 'Cancel' }).click();
  await question.waitFor({ state: 'detached' });
  assert.deepEqual(await states(box), ['INFO:on']);
  question = await ask();
  await question.getByRole('button', { name: 'Yes' }).click();
  await question.waitFor({ state: 'detached' });
  await page.waitForFunction(() => document.querySelector('[data-name="note_state"]').dataset.state === 'DELETED');
  assert.equal(await box.locator('[data-name="note_state"]').count(), 1);
  await closeNotes(page, box);
  await close();
});

test('a user who is not an editor writes pending notes and cannot change states', async () => {
  const { page, close } = await signIn(context, 'luis');
  const box = await openNotes(page);
  assert.deepEqual(await states(box), ['SOLVED:off']);
  await box.locator('[data-name="add_note"]').click();
  await box.locator('[data-name="new_note"]').fill('Importe ilegible');
  await box.locator('[data-name="add_note"]').click();
  await page.waitForFunction(() => document.querySelectorAll('[data-name="note_state"]').length === 2);
  assert.deepEqual((await states(box)).sort(), ['PENDING:off', 'SOLVED:off']);
  await closeNotes(page, box);
  await close();
});
