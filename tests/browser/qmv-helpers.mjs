// Shared by the tests of varn_qmv itself: starts the program in console mode on a free port
// with its own data folder, runs the test-data helper and reads its database.
import { execFileSync } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startBrowser } from './helpers.mjs';
import { buildPath, dataFolderEnv, spawnListening, stopChild } from './test-server.mjs';

// A program of the build beside the docroot (VARN_QMV names varn_qmv elsewhere).
function buildProgram(name) {
  if (name === 'varn_qmv' && process.env.VARN_QMV) return process.env.VARN_QMV;
  return buildPath('programs', name);
}

export const ADMIN_PASSWORD = 'Adm1n-Secret!';

// A fresh folder for one program run; remove() deletes it.
export function makeDataFolder() {
  const folder = mkdtempSync(path.join(tmpdir(), 'varn-qmv-'));
  return {
    folder,
    env: dataFolderEnv(folder),
    database: path.join(folder, 'data', 'varn.db'),
    remove() {
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

// Starts varn_qmv and waits until it listens (a loaded machine starting many at once takes a while).
// `env` and `args` come on top of the defaults.
export async function startProgram(data, { env = {}, args = [] } = {}) {
  const { child, port, output } = await spawnListening(
    buildProgram('varn_qmv'),
    ['runasexe', '-port:0', '--http-address=127.0.0.1', ...args],
    {
      env: { ...process.env, ...data.env, ...env },
      name: 'varn_qmv',
      timeout: 60000,
      pattern: /Listening on port (\d+)/,
      stderr: 'pipe',
    },
  );
  return {
    url: `http://127.0.0.1:${port}/`,
    port,
    pid: child.pid,
    output,
    // The exit code once the program has ended by itself, or null after the time.
    async exited(milliseconds) {
      if (child.exitCode !== null) return child.exitCode;
      const timeout = new Promise((resolve) => setTimeout(() => resolve([null]), milliseconds));
      const [code] = await Promise.race([once(child, 'exit'), timeout]);
      return code;
    },
    stop: () => stopChild(child),
    // Ends the program at once, as a crash or `kill -9` would: it cleans nothing up.
    async kill() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      child.kill('SIGKILL');
      await once(child, 'exit');
    },
  };
}

// varn_qmv (with `env` and `args`) and a browser started before the tests of a file, `prepare` before
// them and `setUp` after; after the tests both are stopped, `tearDown` runs and the data
// folder is removed. The hooks get the context.
export function useProgram(test, data,
  { env = {}, args = [], prepare = () => {}, setUp = () => {}, tearDown = () => {} } = {}) {
  const context = { server: null, browser: null };
  test.before(async () => {
    await prepare(context);
    context.server = await startProgram(data, { env, args });
    context.browser = await startBrowser();
    await setUp(context);
  });
  test.after(async () => {
    if (context.browser) await context.browser.close();
    if (context.server) await context.server.stop();
    await tearDown(context);
    data.remove();
  });
  return context;
}

// Runs the test-data helper against the data folder's database and returns what it prints.
export function testData(data, ...args) {
  return execFileSync(buildProgram('varn_session_testdata'), args, {
    env: { ...process.env, ...data.env },
    encoding: 'utf8',
  }).trim();
}

// The rows of a query on the data folder's SQLite database, as arrays of texts (waiting for
// the server's lock).
export function query(data, sql) {
  const text = execFileSync('sqlite3', ['-cmd', '.timeout 10000', '-separator', '\t', data.database, sql], { encoding: 'utf8' });
  return text
    .split('\n')
    .filter((line) => line.length > 0)
    .map((line) => line.split('\t'));
}

// The key by which the session rows and the lists name a batch of a job: "<job>@<id>\<batch>".
export function fullBatchKey(data, job, batch) {
  return `${job}@${query(data, `SELECT id_job FROM qmv_jobs WHERE job_name = '${job}'`)[0][0]}\\${batch}`;
}

// Signs in through the login form of the page.
export async function signIn(page, user, password, { remember = false } = {}) {
  await page.locator('[data-name="user"]').fill(user);
  await page.locator('[data-name="password"]').fill(password);
  if (remember) await page.locator('[data-name="remember"] input').check();
  await page.locator('[data-name="submit-button"]').click();
}
