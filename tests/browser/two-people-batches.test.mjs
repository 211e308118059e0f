// An operator holds a batch in the verification workspace while a second user asks for it
// from the batch list and from the document list: each request reaches the holder, who is
// asked and answers, and the answer reaches the requester.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, fullBatchKey, makeDataFolder, query, useProgram } from './qmv-helpers.mjs';
import * as dash from './dashboard-helpers.mjs';
import { PASSWORD } from './dashboard-helpers.mjs';
import { openSideBySide, readUntil } from './two-people-helpers.mjs';

const data = makeDataFolder();

// Session rows written every 300 ms; the holder's question accepts by itself only after about
// 50 s, so that the test answers it.
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD, VARN_SESSION_TIMER_MS: '300', VARN_BATCH_REQUEST_TICK_MS: '500' },
  setUp: () => {
    dash.dashboardData(data, 'users', PASSWORD);
    dash.dashboardData(data, 'doclist', '3', '2');
  },
});

function heldBatches() {
  return query(data, "SELECT admstat1 FROM qmv_session_man WHERE admstat1 LIKE '%batch=%'").map((row) => row[0]);
}

function docRow(page, batch) {
  return named(page, 'docs_table').locator('.webui-tv-rows [data-r]')
    .filter({ has: page.locator('[data-c="0"]', { hasText: new RegExp(`^\\s*${batch}\\s*$`) }) }).first();
}

function batchCell(page, batch) {
  return named(page, 'batches_grid').locator('[data-r]')
    .filter({ has: page.locator('[data-c="1"]', { hasText: new RegExp(`^\\s*${batch}\\s*$`) }) })
    .locator('[data-c="1"]');
}

// Where the second user asks for the batch: the screen, how its row is selected, the button.
const REQUESTS = [
  ['the batch list', '/Batches', (page) => batchCell(page, 'DOC002').click(), 'batches_request'],
  ['the document list', '/DocumentsView', (page) => docRow(page, 'DOC002').locator('[data-c="0"]').click(),
    'docs_request'],
];

test('a batch held in the workspace is asked for from the batch list and the document list', async () => {
  const [holder] = await openSideBySide(run, '/DocumentsView', [['operador', PASSWORD]]);
  await docRow(holder, 'DOC002').locator('[data-c="0"]').click();
  await named(holder, 'docs_open').click();
  await named(holder, 'qmk_indexview_title').waitFor({ timeout: 30000 });
  const key = fullBatchKey(data, 'Facturas', 'DOC002');
  const held = `/IndexView|batch=${key}`;
  assert.deepEqual(await readUntil(heldBatches, (rows) => rows.includes(held)), [held]);

  for (const [from, path, select, button] of REQUESTS) {
    const [requester] = await openSideBySide(run, path, [['editora', PASSWORD]]);
    await select(requester);
    await named(requester, button).click();
    const waiting = named(requester, 'batch_wait_dialog');
    await waiting.getByText(`Solicitando lote '${key}' al usuario operador`).waitFor({ timeout: 20000 });
    const asked = named(holder, 'batch_request_dialog');
    await asked.getByText('El usuario editora está solicitando el lote', { exact: false }).waitFor({ timeout: 20000 });
    await asked.getByRole('button', { name: 'Rechazar' }).click();
    await waiting.locator('[data-name="countdown_first"]').getByText('Solicitud rechazada').waitFor({ timeout: 20000 });
    assert.match(await named(holder, 'qmk_indexview_title').textContent(), /DOC002/, `kept after asked from ${from}`);
    await waiting.locator('[data-name="countdown_second"]').click();
    await waiting.waitFor({ state: 'detached' });
    await requester.context().close();
  }
  await holder.context().close();
});
