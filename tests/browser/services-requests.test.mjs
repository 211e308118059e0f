// Sessions meeting through the session table: their rows, instant messages, and one user
// asking another for the batch that user holds (accepted, refused, accepted by itself after
// the time-out) with the holder's typing saved before the screen closes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sessionRows, signIn, useServicesServer, widget } from './services-helpers.mjs';

const context = useServicesServer(test);
const BATCH = 'J\\1';

// The holder's session has written the batch into its row (one timer tick).
async function hold(holder, draft) {
  await widget(holder, 'batch_key').fill(BATCH);
  await widget(holder, 'draft').fill(draft);
  await widget(holder, 'hold').click();
  await widget(holder, 'result').getByText(`holding ${BATCH}`).waitFor();
}

async function request(requester, key = BATCH) {
  await widget(requester, 'batch_key').fill(key);
  await widget(requester, 'request').click();
}

test('session rows come and go with the sessions', async () => {
  const ana = await signIn(context, 'ana');
  const luis = await signIn(context, 'luis');
  // Signing in at "/" opens the dashboard, and the rows say so.
  const both = 'ana@/Dashboard,luis@/Dashboard';
  assert.equal(await sessionRows(luis.page, (rows) => rows === both), both);
  await ana.close();
  assert.equal(await sessionRows(luis.page, (rows) => rows === 'luis@/Dashboard'), 'luis@/Dashboard');
  await luis.close();
});

test('an instant message shows its text as text', async () => {
  const ana = await signIn(context, 'ana');
  const luis = await signIn(context, 'luis');
  await widget(luis.page, 'message_user').fill('ana');
  await widget(luis.page, 'message_text').fill('<b>hola</b> & adiós');
  await widget(luis.page, 'send_message').click();
  await widget(luis.page, 'result').getByText('sent', { exact: true }).waitFor();
  const box = widget(ana.page, 'instant_message');
  await box.getByText('Message from luis').waitFor();
  await box.getByText('<b>hola</b> & adiós', { exact: true }).waitFor();
  assert.equal(await box.locator('b').count(), 0);
  await box.getByRole('button', { name: 'Ok' }).click();
  await box.waitFor({ state: 'detached' });
  await ana.close();
  await luis.close();
});

test('a batch request accepted, refused, and accepted by itself after the time-out', async () => {
  const ana = await signIn(context, 'ana');
  const luis = await signIn(context, 'luis');
  const asked = widget(ana.page, 'batch_request_dialog');
  const waiting = widget(luis.page, 'batch_wait_dialog');
  const answer = waiting.locator('[data-name="countdown_first"]');

  await hold(ana.page, 'first draft');
  // Another batch whose key begins the same is not held by anybody.
  await luis.page.waitForTimeout(600);
  await request(luis.page, 'J\\10');
  await widget(luis.page, 'result').getByText('free').waitFor();

  // Accepted by the holder.
  await request(luis.page);
  await widget(luis.page, 'result').getByText('held by ana').waitFor();
  await waiting.getByText(`Requesting batch '${BATCH}' from user ana`).waitFor();
  await asked.getByText(`User luis is asking for batch '${BATCH}'`, { exact: false }).waitFor();
  await answer.getByText('Request sent').waitFor();
  await asked.getByRole('button', { name: 'OK' }).click();
  await widget(ana.page, 'result').getByText('saved:first draft').waitFor();
  await answer.getByText('Request accepted').waitFor();
  assert.equal(await answer.isEnabled(), true);
  await answer.click();
  await waiting.waitFor({ state: 'detached' });

  // Refused by the holder: only Cancel closes the waiting dialog.
  await hold(ana.page, 'second draft');
  await luis.page.waitForTimeout(600);
  await request(luis.page);
  await asked.getByRole('button', { name: 'Refuse' }).click();
  await answer.getByText('Request refused').waitFor();
  assert.equal(await answer.isDisabled(), true);
  assert.match(await answer.getAttribute('class'), /btn-danger/);
  await waiting.locator('[data-name="countdown_second"]').click();
  await waiting.waitFor({ state: 'detached' });
  assert.equal(await widget(ana.page, 'result').textContent(), `holding ${BATCH}`);

  // Nobody answers: the holder's dialog accepts by itself, after saving what was typed.
  await widget(ana.page, 'draft').fill('typed, never saved');
  await request(luis.page);
  await asked.getByText(`User luis is asking for batch '${BATCH}'`, { exact: false }).waitFor();
  await widget(ana.page, 'result').getByText('saved:typed, never saved').waitFor({ timeout: 40000 });
  await asked.waitFor({ state: 'detached' });
  await answer.getByText('Request accepted').waitFor();
  await answer.click();
  await ana.close();
  await luis.close();
});

test('a request to a session that ended is shown as refused after the waiting time', async () => {
  const ana = await signIn(context, 'ana');
  const luis = await signIn(context, 'luis');
  await hold(ana.page, '');
  await luis.page.waitForTimeout(600);
  await request(luis.page);
  await widget(luis.page, 'result').getByText('held by ana').waitFor();
  await ana.close();
  const answer = widget(luis.page, 'batch_wait_dialog').locator('[data-name="countdown_first"]');
  await answer.getByText('Request refused').waitFor({ timeout: 40000 });
  assert.equal(await answer.isEnabled(), true);
  await answer.click();
  await luis.close();
});

test('a holder whose work cannot be saved keeps the batch and the request is refused', async () => {
  const ana = await signIn(context, 'ana');
  const luis = await signIn(context, 'luis');
  await widget(ana.page, 'fail_save').locator('input').check();
  await hold(ana.page, 'unsaved');
  await luis.page.waitForTimeout(600);
  await request(luis.page);
  const asked = widget(ana.page, 'batch_request_dialog');
  await asked.getByRole('button', { name: 'OK' }).click();
  const answer = widget(luis.page, 'batch_wait_dialog').locator('[data-name="countdown_first"]');
  await answer.getByText('Request refused').waitFor();
  assert.equal(await widget(ana.page, 'result').textContent(), `holding ${BATCH}`);
  assert.equal(await widget(ana.page, 'draft').inputValue(), 'unsaved');
  await ana.close();
  await luis.close();
});
