// A batch open in another user's workspace, asked for from the dashboard: the list shows it
// red with the request button; the holder is asked and refuses, then accepts, which closes
// its workspace; the requester's answer then rebuilds the dashboard, where the batch opens.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { saveScreenshot, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, fullBatchKey, makeDataFolder, useProgram } from './qmv-helpers.mjs';
import * as dash from './dashboard-helpers.mjs';
import { PASSWORD, chooseOption, titleOf } from './dashboard-helpers.mjs';

const data = makeDataFolder();
const key = () => fullBatchKey(data, 'Facturas', 'LOTE001');

// Session rows written every 300 ms; the request dialogs tick every 100 ms, so the holder's
// question accepts by itself after 10 s and the requester waits 15 s for an answer.
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD, VARN_SESSION_TIMER_MS: '300', VARN_BATCH_REQUEST_TICK_MS: '100' },
  setUp: () => {
    dash.dashboardData(data, 'users', PASSWORD);
    dash.dashboardData(data, 'batches', 'LOTE', 'processed', '2');
  },
});

async function openInWorkspace(page, batch) {
  await chooseOption(page, 'for_correction');
  await titleOf(page, batch).click();
  await named(page, 'qmk_indexview_title').waitFor({ timeout: 30000 });
  assert.match(await named(page, 'qmk_indexview_title').textContent(), new RegExp(batch));
}

// The list is built once the holder's session has written the batch into its row: Refresh
// until the row offers the request (each press builds the screen anew).
async function requestButton(page) {
  await chooseOption(page, 'for_correction');
  const button = named(page, 'dashboard_batch_request');
  for (let attempt = 0; attempt < 20 && (await button.count()) === 0; ++attempt) {
    await named(page, 'qmk_dashboard_refresh').click();
    await named(page, 'qmk_dashboard_refresh').waitFor({ state: 'detached' });
    await named(page, 'dashboard_search').waitFor();
  }
  await button.waitFor({ timeout: 1000 });
  return button;
}

test('a batch held by a live session is asked for; refused, then accepted, it opens', async () => {
  const holder = await dash.openDashboard(run, 'operador');
  await openInWorkspace(holder, 'LOTE001');
  const requester = await dash.openDashboard(run, 'editora');
  const button = await requestButton(requester);

  // The row is red, its title opens nothing, and the button names the holder.
  const cell = titleOf(requester, 'LOTE001').locator('xpath=ancestor::td[1]');
  assert.match(await cell.getAttribute('class'), /danger/);
  assert.equal(await cell.getAttribute('title'), 'Lote bloqueado por otro usuario o proceso');
  assert.equal((await button.textContent()).trim(), 'Solicitar lote a operador');
  assert.match(await button.locator('img').getAttribute('src'), /box_surprise\.png$/);
  await saveScreenshot(requester, 'dashboard-request-button');

  // Refused: the holder keeps the batch; only Cancel closes the requester's dialog.
  await button.click();
  const waiting = named(requester, 'batch_wait_dialog');
  await waiting.getByText(`Solicitando lote '${key()}' al usuario operador`).waitFor();
  const asked = named(holder, 'batch_request_dialog');
  await asked.getByText(`El usuario editora está solicitando el lote '${key()}' para edición`, { exact: false })
    .waitFor({ timeout: 10000 });
  assert.match(await asked.locator('.modal-title, .modal-header').first().textContent(), /Petición de editora/);
  await saveScreenshot(holder, 'dashboard-request-asked');
  const answer = waiting.locator('[data-name="countdown_first"]');
  await answer.getByText('Solicitud enviada').waitFor();
  await asked.getByRole('button', { name: 'Rechazar' }).click();
  await answer.getByText('Solicitud rechazada').waitFor();
  assert.equal(await answer.isDisabled(), true);
  assert.match(await answer.getAttribute('class'), /btn-danger/);
  await waiting.locator('[data-name="countdown_second"]').click();
  await waiting.waitFor({ state: 'detached' });
  assert.match(await named(holder, 'qmk_indexview_title').textContent(), /LOTE001/, 'the holder keeps its batch');

  // Accepted: the holder's workspace closes on its dashboard; the requester's answer
  // rebuilds the dashboard, where the freed batch opens.
  await button.click();
  await asked.getByText(`El usuario editora está solicitando el lote '${key()}'`, { exact: false })
    .waitFor({ timeout: 10000 });
  await asked.getByRole('button', { name: 'Aceptar' }).click();
  await named(holder, 'qmk_dashboard_refresh').waitFor({ timeout: 30000 });
  assert.equal(await named(holder, 'qmk_indexview_title').count(), 0);
  await answer.getByText('Solicitud aceptada').waitFor();
  await saveScreenshot(requester, 'dashboard-request-accepted');
  assert.equal(await answer.isEnabled(), true);
  assert.equal(await waiting.locator('[data-name="countdown_second"]').isHidden(), true);
  const oldSearch = await named(requester, 'dashboard_search').elementHandle();
  await answer.click();
  await waiting.waitFor({ state: 'detached' });
  // A new screen: the old search box is gone and the list is drawn again.
  await requester.waitForFunction((box) => !box.isConnected, oldSearch);
  await titleOf(requester, 'LOTE001').waitFor();
  const freed = titleOf(requester, 'LOTE001').locator('xpath=ancestor::td[1]');
  assert.doesNotMatch((await freed.getAttribute('class')) ?? '', /danger/);
  assert.equal(await named(requester, 'dashboard_batch_request').count(), 0);
  await titleOf(requester, 'LOTE001').click();
  await named(requester, 'qmk_indexview_title').waitFor({ timeout: 30000 });
  assert.match(await named(requester, 'qmk_indexview_title').textContent(), /LOTE001/);
  await holder.context().close();
  await requester.context().close();
});
