// The progress dialog of long work: status texts of the running work reach the browser while
// it runs, Cancel stops it, and work that fails takes it down.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { saveScreenshot } from './helpers.mjs';
import { signIn, useServicesServer, widget } from './services-helpers.mjs';

const context = useServicesServer(test);

test('the progress dialog shows intermediate steps and runs to the end', async () => {
  const { page, close } = await signIn(context, 'ana');
  await widget(page, 'steps').fill('20');
  await widget(page, 'long_work').click();
  const dialog = widget(page, 'progress_dialog');
  // A status line and the bar of a step before the last, read while the work still runs.
  const seen = await page.waitForFunction(() => {
    const box = document.querySelector('[data-name="progress_dialog"]');
    const match = box && /\((\d+)\/20\) Paso /.exec(box.textContent);
    if (!match || Number(match[1]) < 2 || Number(match[1]) >= 20) return null;
    return { step: Number(match[1]), bar: Number(box.querySelector('[role="progressbar"]').getAttribute('aria-valuenow')) };
  });
  const { step, bar } = await seen.jsonValue();
  assert.ok(step > 0 && bar > 0 && bar < 20, `step ${step}, bar at ${bar} while the work runs`);
  await widget(page, 'result').getByText('done 20').waitFor();
  assert.equal(await dialog.count(), 0);
  await close();
});

test('Cancel reaches the running work and stops it', async () => {
  const { page, close } = await signIn(context, 'luis');
  await widget(page, 'steps').fill('200');
  await widget(page, 'long_work').click();
  const dialog = widget(page, 'progress_dialog');
  await dialog.getByText('Paso 5').waitFor();
  await saveScreenshot(page, 'services-progress');
  await dialog.getByRole('button', { name: 'Cancel' }).click();
  const result = widget(page, 'result');
  await result.getByText(/canceled at \d+/).waitFor();
  const step = Number((await result.textContent()).match(/canceled at (\d+)/)[1]);
  assert.ok(step >= 5 && step < 200, `stopped at step ${step}`);
  assert.match(context.server.output(), /->Paso 3 \(3\/200\)\r\n/);
  await close();
});

test('work that fails takes its progress dialog down, and the session goes on', async () => {
  const { page, close } = await signIn(context, 'ana');
  await widget(page, 'failing_work').click();
  // A dialog left behind would cover the page and stop the next click.
  await widget(page, 'steps').fill('2');
  await widget(page, 'long_work').click();
  await widget(page, 'result').getByText('done 2').waitFor();
  assert.equal(await widget(page, 'progress_dialog').count(), 0);
  assert.match(context.server.output(), /->Paso 3 \(3\/3\)\r\n/);
  await close();
});
