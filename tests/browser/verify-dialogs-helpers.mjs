// Shared by the workspace dialogs' browser tests: starts the dialogs' test server (the real
// session object with a test screen showing the batch document grid of a fixture batch and
// one button per dialog) on a fresh data folder, and signs users in through the login form.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startBrowser, widget } from './helpers.mjs';

export { widget };

function serverPath() {
  const docroot = process.env.WEBUI_DOCROOT;
  if (!docroot) throw new Error('WEBUI_DOCROOT is not set; run the browser tests through ctest');
  return path.join(path.dirname(docroot), 'webserver', 'verify', 'verify_dialogs_test_server');
}

async function startDialogsServer() {
  const folder = mkdtempSync(path.join(tmpdir(), 'varn-verifydlg-'));
  const env = {
    ...process.env,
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
    const timer = setTimeout(() => reject(new Error('dialogs test server did not start: ' + output)), 20000);
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /listening on (\d+)/.exec(output);
      if (match) {
        clearTimeout(timer);
        resolve(Number(match[1]));
      }
    });
    child.on('exit', (code) => reject(new Error(`dialogs test server exited with ${code}: ${output}`)));
  });
  return {
    url: `http://127.0.0.1:${port}/`,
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
export function useDialogsServer(test) {
  const context = { server: null, browser: null };
  test.before(async () => {
    context.server = await startDialogsServer();
    context.browser = await startBrowser();
  });
  test.after(async () => {
    if (context.browser) await context.browser.close();
    if (context.server) await context.server.stop();
  });
  return context;
}

// A new browser context signed in as the user (password "<user>-pass"), on the test screen
// with the grid's rows drawn.
export async function signIn(context, user) {
  const browserContext = await context.browser.newContext({ locale: 'en-US', viewport: { width: 1280, height: 1200 } });
  const page = await browserContext.newPage();
  await page.goto(context.server.url);
  await widget(page, 'user').fill(user);
  await widget(page, 'password').fill(`${user}-pass`);
  await widget(page, 'submit-button').click();
  await widget(page, 'batch_grid').locator('[data-r="0"]').waitFor();
  return { page, close: () => browserContext.close() };
}

// The document numbers of the grid's rows, in order.
export function gridNumbers(page) {
  return widget(page, 'batch_grid').locator('[data-r] [data-c="1"]').allTextContents();
}

// The grid's header texts, in order.
export function gridHeaders(page) {
  return widget(page, 'batch_grid').locator('.webui-tv-header .webui-tv-hcell').allTextContents();
}

// Waits until the test screen's result text is `text`.
export function resultIs(page, text) {
  return page.waitForFunction((expected) => document.querySelector('[data-name="result"]').textContent === expected, text);
}

// The dialog drawn for the widget of that object name.
export function dialog(page, name) {
  return widget(page, name).locator('.modal-content').first();
}
