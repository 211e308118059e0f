// The history dialogs list the activities just made and narrow the documents; the item
// system view shows a page's and its document's raw values; the field information and the
// object log open on the fixture batch.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dialog, gridNumbers, resultIs, signIn, useDialogsServer, widget } from './verify-dialogs-helpers.mjs';

const context = useDialogsServer(test);

async function addNote(page, text) {
  await widget(page, 'open_notes').click();
  const box = dialog(page, 'notes_dialog');
  await box.locator('[data-name="new_note"]').fill(text);
  await box.locator('[data-name="add_note"]').click();
  await box.locator('[data-name="note_state"]').waitFor();
  await box.getByRole('button', { name: 'Close' }).click();
  await box.waitFor({ state: 'detached' });
}

const events = (box) => box.locator('[data-name="history_list"] [data-r] [data-c="1"]').allTextContents();

test('the history lists the user\'s activities and filters the documents by an entry', async () => {
  const { page, close } = await signIn(context, 'ana');
  await widget(page, 'batch_grid').locator('[data-r="1"] [data-c="2"]').click();
  await resultIs(page, 'selected 0002');
  await addNote(page, 'Nota de historial');
  await widget(page, 'open_history').click();
  const box = dialog(page, 'history_dialog');
  await box.locator('[data-name="history_list"] [data-r="0"]').waitFor();
  assert.deepEqual(await events(box), ['DocumentCommented', 'OpenDocument']);
  assert.equal(await box.locator('[data-name="history_list"] [data-r="0"] [data-c="3"]').textContent(), 'document');

  await box.locator('[data-name="history_filter"]').pressSequentially('COMMENTED');
  await page.waitForFunction(() => document.querySelectorAll('[data-name="history_list"] [data-r]').length === 1);
  assert.deepEqual(await events(box), ['DocumentCommented']);

  await box.locator('[data-name="history_list"] [data-r="0"] [data-c="1"]').click();
  await box.getByRole('button', { name: 'Filter documents' }).click();
  await box.waitFor({ state: 'detached' });
  await resultIs(page, 'history 1 visible 1');
  assert.deepEqual(await gridNumbers(page), ['0002']);
  await close();
});

test('the document history lists what was logged about the document', async () => {
  const { page, close } = await signIn(context, 'luis');
  await addNote(page, 'Otra nota');
  await widget(page, 'open_document_history').click();
  const box = dialog(page, 'history_dialog');
  await box.locator('[data-name="history_list"] [data-r="0"]').waitFor();
  assert.ok((await events(box)).includes('DocumentCommented'));
  assert.equal(await box.getByRole('button', { name: 'Filter documents' }).count(), 0);
  await box.getByRole('button', { name: 'Close' }).click();
  await resultIs(page, 'document history closed');
  await close();
});

test('the system view shows the raw values of a page and its document, filtered', async () => {
  const { page, close } = await signIn(context, 'ana');
  await widget(page, 'open_sysview').click();
  const box = dialog(page, 'sysview_dialog');
  const tree = box.locator('[data-name="item_info_tree"]');
  await tree.getByText('Document fields').waitFor();
  await tree.getByText('Page fields').waitFor();
  assert.equal(await tree.getByText('ImageWidth').count(), 0, 'groups start collapsed');
  await box.locator('[data-name="sysview_filter"]').pressSequentially('imagew');
  const row = tree.locator('.webui-tree-node', { hasText: 'ImageWidth' });
  await row.waitFor();
  assert.match(await row.textContent(), /400/);
  assert.equal(await tree.getByText('doc_status').count(), 0);
  await box.locator('[data-name="sysview_filter"]').fill('');
  await box.locator('[data-name="sysview_filter"]').pressSequentially('DOC_ST');
  await tree.locator('.webui-tree-node', { hasText: 'doc_status' }).waitFor();
  assert.match(await tree.locator('.webui-tree-node', { hasText: 'doc_status' }).textContent(), /manual_index/);
  await box.getByRole('button', { name: 'Close' }).click();
  await resultIs(page, 'sysview closed');
  await close();
});

test('field information shows the failed check without its prefix; the object log lists the rows', async () => {
  const { page, close } = await signIn(context, 'ana');
  await widget(page, 'batch_grid').locator('[data-r="2"] [data-c="2"]').click();
  await resultIs(page, 'selected 0003');
  await widget(page, 'open_field_info').click();
  const info = dialog(page, 'field_info_dialog');
  await info.waitFor();
  assert.equal(await info.locator('[data-name="field_info_name"]').inputValue(), 'Importe');
  const message = await info.locator('[data-name="field_info_message"]').inputValue();
  assert.ok(message.length > 0 && !message.includes('Error:') && message !== 'Field OK.', message);
  assert.equal(await info.locator('[data-name="field_info_description"]').inputValue(), 'Importe total de la factura');
  await info.getByRole('button', { name: 'Close' }).click();
  await resultIs(page, 'field info closed');

  await addNote(page, 'Para el registro');
  await widget(page, 'open_object_log').click();
  const log = dialog(page, 'object_log_dialog');
  await log.locator('[data-name="activity_table"] [data-r="0"]').waitFor();
  assert.equal(await log.locator('[data-name="activity_table"] [data-r="0"] [data-c="2"]').textContent(), 'DocumentCommented');
  assert.equal(await log.locator('[data-name="activity_table"] [data-r="0"] [data-c="0"]').textContent(), 'ana');
  await log.getByRole('button', { name: 'Close' }).click();
  await resultIs(page, 'log closed');
  await close();
});
