// Shared by the tests of varn_qmv itself: starts the program in console mode on a free port
// with its own data folder, runs the test-data helper and reads its database.
import { execFileSync, spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

// A program of the build beside the docroot (VARN_QMV names varn_qmv elsewhere).
function buildProgram(name) {
  if (name === 'varn_qmv' && process.env.VARN_QMV) return process.env.VARN_QMV;
  const docroot = process.env.WEBUI_DOCROOT;
  if (!docroot) throw new Error('WEBUI_DOCROOT is not set; run the browser tests through ctest');
  return path.join(path.dirname(docroot), 'programs', name);
}

export const ADMIN_PASSWORD = 'Adm1n-Secret!';

// A fresh folder for one program run; remove() deletes it.
export function makeDataFolder() {
  const folder = mkdtempSync(path.join(tmpdir(), 'varn-qmv-'));
  return {
    folder,
    env: {
      VARN_DATA_DIR: path.join(folder, 'data'),
      VARN_LOG_DIR: path.join(folder, 'log'),
      VARN_MACHINE_SETTINGS: path.join(folder, 'machine.ini'),
      VARN_USER_SETTINGS: path.join(folder, 'user.ini'),
      VARN_PWHASH_LEVEL: 'min',
    },
    database: path.join(folder, 'data', 'varn.db'),
    remove() {
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

// Starts varn_qmv and waits until it listens. `env` and `args` come on top of the defaults.
export async function startProgram(data, { env = {}, args = [] } = {}) {
  const child = spawn(buildProgram('varn_qmv'), ['runasexe', '-port:0', '--http-address=127.0.0.1', ...args], {
    env: { ...process.env, ...data.env, ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  child.stderr.on('data', () => {});
  child.stdout.on('data', (chunk) => {
    output += chunk;
  });
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('varn_qmv did not start: ' + output)), 15000);
    const look = () => {
      const match = /Listening on port (\d+)/.exec(output);
      if (!match) return;
      clearTimeout(timer);
      resolve(Number(match[1]));
    };
    child.stdout.on('data', look);
    child.on('exit', (code) => reject(new Error(`varn_qmv exited with ${code}: ${output}`)));
  });
  return {
    url: `http://127.0.0.1:${port}/`,
    port,
    output: () => output,
    // The exit code once the program has ended by itself, or null after the time.
    async exited(milliseconds) {
      if (child.exitCode !== null) return child.exitCode;
      const timeout = new Promise((resolve) => setTimeout(() => resolve([null]), milliseconds));
      const [code] = await Promise.race([once(child, 'exit'), timeout]);
      return code;
    },
    async stop() {
      if (child.exitCode !== null) return child.exitCode;
      child.kill('SIGTERM');
      const [code] = await once(child, 'exit');
      return code;
    },
  };
}

// Runs the test-data helper against the data folder's database and returns what it prints.
export function testData(data, ...args) {
  return execFileSync(buildProgram('varn_session_testdata'), args, {
    env: { ...process.env, ...data.env },
    encoding: 'utf8',
  }).trim();
}

// The rows of a query on the data folder's SQLite database, as arrays of texts.
export function query(data, sql) {
  const text = execFileSync('sqlite3', ['-separator', '\t', data.database, sql], { encoding: 'utf8' });
  return text
    .split('\n')
    .filter((line) => line.length > 0)
    .map((line) => line.split('\t'));
}

// Signs in through the login form of the page.
export async function signIn(page, user, password, { remember = false } = {}) {
  await page.locator('[data-name="user"]').fill(user);
  await page.locator('[data-name="password"]').fill(password);
  if (remember) await page.locator('[data-name="remember"] input').check();
  await page.locator('[data-name="submit-button"]').click();
}
