// The dashboard's pending-notes panel: the notes of document types (one row per document of
// the type) and of documents, at most 202 rows a list while the counter counts them all, the
// state menu with "Borrar nota" asked first, and the link that opens the note's batch in the
// workspace on the note's document type or document.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { assertScreen, saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, useProgram } from './qmv-helpers.mjs';
import { PASSWORD, chooseOption, counter, dashboardData, openDashboard } from './dashboard-helpers.mjs';

const data = makeDataFolder();

const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    dashboardData(data, 'users', PASSWORD);
    // The first document of each of the three batches has the document type.
    dashboardData(data, 'batches', 'LOTE', 'processed', '3', '0', '1');
    dashboardData(data, 'typenotes', '1');
    dashboardData(data, 'notes', 'LOTE001', '250');
  },
});

async function openNotes(viewport) {
  const page = await openDashboard(run, 'editora', viewport);
  await chooseOption(page, 'pending_notes', { waitFor: 'dashboard_notes_header' });
  await named(page, 'dashboard_note_state').first().waitFor();
  return page;
}

// The rows between the two headers (type notes) and after the second (document notes).
async function lists(page) {
  return named(page, 'dashboard_content').locator('tr').evaluateAll((rows) => {
    const found = [];
    for (const row of rows) {
      if (row.querySelector('[data-name="dashboard_notes_header"]')) found.push({ rows: [], limit: null });
      else if (row.querySelector('[data-name="dashboard_notes_limit"]'))
        found[found.length - 1].limit = row.textContent.trim();
      else if (row.querySelector('[data-name="dashboard_note_heading"]'))
        found[found.length - 1].rows.push(row.querySelector('[data-name="dashboard_note_heading"] h5').textContent);
    }
    return found;
  });
}

function noteState(page, guid) {
  return query(data, `SELECT status FROM qmv_notes_document WHERE noteguid = '${guid}'`)[0][0];
}

test('both lists show the pending notes, 202 at most, while the counter counts them all', async () => {
  for (const viewport of [{ width: 1280, height: 720 }, { width: 1920, height: 1080 }]) {
    const page = await openNotes(viewport);
    assert.equal(await counter(page, 'pending_notes'), '253');
    const [types, documents] = await lists(page);
    assert.deepEqual(types.rows.sort(), ['Facturas/LOTE001', 'Facturas/LOTE002', 'Facturas/LOTE003']);
    assert.equal(types.limit, null);
    assert.equal(documents.rows.length, 202);
    assert.equal(documents.limit, 'Visualizando las última(s) 202 notas');
    const texts = await named(page, 'dashboard_content').locator('[data-name="dashboard_notes_header"]').allTextContents();
    assert.deepEqual(texts.map((text) => text.trim()), ['Notas de tipos de documento', 'Notas de documentos']);
    assert.match(await named(page, 'dashboard_note_heading').first().textContent(), /^editora \(\d{4}\/\d\d\/\d\d \d\d:\d\d:\d\d\)/);
    await saveScreenshot(page, 'dashboard-notes');
    await assertScreen(page, {
      options: named(page, 'dashboard_options_area'),
      content: named(page, 'dashboard_content_area'),
    }, { minCoverage: 0.85 });
    await page.context().close();
  }
  // The panel is remembered.
  const again = await openDashboard(run, 'editora');
  await named(again, 'dashboard_notes_header').first().waitFor();
  await again.context().close();
});

test('a state from the menu is written and shown; "Borrar nota" asks first', async () => {
  const page = await openNotes();
  // The document notes come newest first; all have the same time, then by id.
  const row = named(page, 'dashboard_content').locator('tr', { has: page.locator('text="Nota 1"') });
  const button = row.locator('[data-name="dashboard_note_state"]');
  await button.click();
  await page.locator('.dropdown-item:visible', { hasText: 'Marcar como resuelto' }).click();
  await page.waitForFunction((element) => element.dataset.state === 'SOLVED', await button.elementHandle());
  assert.match(await button.locator('img').getAttribute('src'), /checkbox\.png$/);
  assert.equal(noteState(page, 'LOTE001-NOTE-1'), 'SOLVED');

  const ask = async () => {
    await button.click();
    await page.locator('.dropdown-item:visible', { hasText: 'Borrar nota' }).click();
    return page.locator('.modal-content', { hasText: '¿Está seguro?' });
  };
  let question = await ask();
  await question.getByRole('button', { name: /^(Cancel|Cancelar)$/ }).click();
  await question.waitFor({ state: 'detached' });
  assert.equal(noteState(page, 'LOTE001-NOTE-1'), 'SOLVED');
  question = await ask();
  await question.getByRole('button', { name: /^(Yes|Sí)$/ }).click();
  await question.waitFor({ state: 'detached' });
  await page.waitForFunction((element) => element.dataset.state === 'DELETED', await button.elementHandle());
  assert.match(await button.locator('img').getAttribute('src'), /delete\.png$/);
  assert.equal(noteState(page, 'LOTE001-NOTE-1'), 'DELETED');
  // Filled again, the panel leaves the note out.
  // The old rows stay until the server's answer replaces them.
  await named(page, 'qmk_dashboard_refresh').click();
  await page.locator('text="Nota 1"').waitFor({ state: 'detached' });
  await named(page, 'dashboard_notes_header').first().waitFor();
  await named(page, 'dashboard_note_state').first().waitFor();
  assert.equal(await page.locator('text="Nota 1"').count(), 0);
  await page.context().close();
});

function gridNumbers(page) {
  return page.locator('[data-name="batch_grid"] [data-r] [data-c="1"]').allTextContents();
}

test('the link of a note opens its batch on the note\'s document type or document', async () => {
  const page = await openNotes();
  const typeRow = named(page, 'dashboard_content').locator('tr', { hasText: 'Facturas/LOTE002' });
  await typeRow.locator('[data-name="dashboard_note_open"]').click();
  await named(page, 'qmk_indexview_title').waitFor({ timeout: 30000 });
  assert.match(await named(page, 'qmk_indexview_title').textContent(), /LOTE002/);
  await page.waitForFunction(() => document.querySelectorAll('[data-name="batch_grid"] [data-r]').length === 1);
  assert.deepEqual(await gridNumbers(page), ['0001']);
  await page.context().close();

  const second = await openNotes();
  const documentRow = named(second, 'dashboard_content').locator('tr', { has: second.locator('text="Nota 3"') });
  await documentRow.locator('[data-name="dashboard_note_open"]').click();
  await named(second, 'qmk_indexview_title').waitFor({ timeout: 30000 });
  assert.match(await named(second, 'qmk_indexview_title').textContent(), /LOTE001/);
  await second.waitForFunction(() => document.querySelectorAll('[data-name="batch_grid"] [data-r]').length === 1);
  assert.deepEqual(await gridNumbers(second), ['0001']);
  await second.context().close();
});
