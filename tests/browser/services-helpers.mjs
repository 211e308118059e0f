// Shared by the services browser tests: starts the services test server (the real session
// object with a test screen on the dashboard) on a fresh data folder with short session and
// batch-request timings, and signs users in through the login form.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startBrowser, widget } from './helpers.mjs';

export { widget };

// Session timer 300 ms; request dialogs tick every 40 ms (auto-accept after 4 s, the
// waiting dialog gives up after 6 s).
export const TIMINGS = { VARN_SESSION_TIMER_MS: '300', VARN_BATCH_REQUEST_TICK_MS: '40' };

function serverPath() {
  const docroot = process.env.WEBUI_DOCROOT;
  if (!docroot) throw new Error('WEBUI_DOCROOT is not set; run the browser tests through ctest');
  return path.join(path.dirname(docroot), 'webserver', 'session', 'services_test_server');
}

export async function startServicesServer() {
  const folder = mkdtempSync(path.join(tmpdir(), 'varn-services-'));
  const env = {
    ...process.env,
    ...TIMINGS,
    VARN_DATA_DIR: path.join(folder, 'data'),
    VARN_LOG_DIR: path.join(folder, 'log'),
    VARN_MACHINE_SETTINGS: path.join(folder, 'machine.ini'),
    VARN_USER_SETTINGS: path.join(folder, 'user.ini'),
    VARN_ADMIN_PASSWORD: 'admin-pass',
    VARN_PWHASH_LEVEL: 'min',
  };
  delete env.VARN_DB;
  const args = ['--http-address=127.0.0.1', '--http-port=0', `--docroot=${process.env.WEBUI_DOCROOT}`];
  const child = spawn(serverPath(), args, { env, stdio: ['ignore', 'pipe', 'inherit'] });
  let output = '';
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('services test server did not start: ' + output)), 15000);
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /listening on (\d+)/.exec(output);
      if (match) {
        clearTimeout(timer);
        resolve(Number(match[1]));
      }
    });
    child.on('exit', (code) => reject(new Error(`services test server exited with ${code}: ${output}`)));
  });
  return {
    url: `http://127.0.0.1:${port}/`,
    // What the server printed on its console so far (status texts among it).
    output: () => output,
    async stop() {
      if (child.exitCode === null) {
        child.kill('SIGTERM');
        await once(child, 'exit');
      }
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

// Server and browser started before the tests of a file, stopped after them.
export function useServicesServer(test) {
  const context = { server: null, browser: null };
  test.before(async () => {
    context.server = await startServicesServer();
    context.browser = await startBrowser();
  });
  test.after(async () => {
    if (context.browser) await context.browser.close();
    if (context.server) await context.server.stop();
  });
  return context;
}

// A new browser context signed in as the user, on the test screen.
export async function signIn(context, user) {
  const browserContext = await context.browser.newContext({ locale: 'en-US' });
  const page = await browserContext.newPage();
  await page.goto(context.server.url);
  await widget(page, 'user').fill(user);
  await widget(page, 'password').fill(`${user}-pass`);
  await widget(page, 'submit-button').click();
  await widget(page, 'who').waitFor();
  return { page, close: () => browserContext.close() };
}

// The session rows ("user@status", sorted) as the test screen lists them, asked again until
// `expected` holds of them (or five seconds pass); the last rows are returned either way.
export async function sessionRows(page, expected) {
  let rows = null;
  for (let attempt = 0; attempt < 50; ++attempt) {
    await widget(page, 'list_sessions').click();
    await page.waitForTimeout(100);
    const text = await widget(page, 'result').textContent();
    if (!text.startsWith('sessions:')) continue;
    rows = text.slice('sessions:'.length);
    if (expected(rows)) break;
  }
  return rows;
}
