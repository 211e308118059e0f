// The workspace's idle watchdog, with its timings shortened: while the page sends its
// heartbeat the batch stays checked out; once the browser goes silent the batch is saved,
// synchronised and released while the session itself lives on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { startBrowser } from './helpers.mjs';
import { makeDataFolder, query, startProgram, testData } from './qmv-helpers.mjs';

const data = makeDataFolder();
let server;
let browser;
let batchKey;

// A watchdog tick is 51 steps of 2 ms (about 0.1 s): the release comes about 8 s after the
// last heartbeat, and heartbeats every 0.5 s keep it far away.
const TIMINGS = { VARN_WORKSPACE_HEARTBEAT_MS: '500', VARN_WORKSPACE_WATCHDOG_STEP_MS: '2' };

test.before(async () => {
  server = await startProgram(data, { env: TIMINGS });
  browser = await startBrowser();
  const program = path.join(path.dirname(process.env.WEBUI_DOCROOT), 'programs', 'varn_verify_testdata');
  batchKey = execFileSync(program, ['ana', 'Ana-pass-1'], { env: { ...process.env, ...data.env }, encoding: 'utf8' })
    .trim().split('\n').pop();
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  data.remove();
});

const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

function locks() {
  return Number(query(data, 'SELECT count(*) FROM qmv_batch_locks')[0][0]);
}

function generation() {
  return Number(query(data, "SELECT tree_generation FROM qmv_batches_status WHERE batch_name = 'LOTE001'")[0][0]);
}

test('the heartbeat keeps the batch; a silent browser has it saved and released', async () => {
  const code = testData(data, 'acc', 'batch_index', 'ana', batchKey);
  const context = await browser.newContext({ locale: 'en-GB' });
  const page = await context.newPage();
  await page.goto(server.url + '?acc=' + code);
  await page.locator('[data-name="qmk_main_toolbar"]').waitFor({ timeout: 30000 });
  const before = generation();

  // Longer than the release time: the heartbeat holds it off.
  await sleep(12000);
  assert.equal(locks(), 1);

  // The page stays open but nothing reaches the server any more.
  await context.setOffline(true);
  const deadline = Date.now() + 40000;
  while (locks() > 0 && Date.now() < deadline) await sleep(500);
  assert.equal(locks(), 0);
  assert.ok(generation() > before, 'the batch was saved and synchronised before its release');
  await context.close();
});
