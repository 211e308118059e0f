// Shared by the data-entry form's browser tests: starts the form test server (the real
// session object with the form bound to the fixture batch) on a fresh data folder and signs
// an editor in.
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
  return path.join(path.dirname(docroot), 'webserver', 'verify', 'verify_form_test_server');
}

async function startFormServer(extraEnv) {
  const folder = mkdtempSync(path.join(tmpdir(), 'varn-verify-form-'));
  const env = {
    ...process.env,
    VARN_DATA_DIR: path.join(folder, 'data'),
    VARN_LOG_DIR: path.join(folder, 'log'),
    VARN_MACHINE_SETTINGS: path.join(folder, 'machine.ini'),
    VARN_USER_SETTINGS: path.join(folder, 'user.ini'),
    VARN_ADMIN_PASSWORD: 'admin-pass',
    VARN_PWHASH_LEVEL: 'min',
    LC_ALL: 'C',
    ...extraEnv,
  };
  delete env.VARN_DB;
  const args = ['--http-address=127.0.0.1', '--http-port=0', `--docroot=${process.env.WEBUI_DOCROOT}`];
  const child = spawn(serverPath(), args, { env, stdio: ['ignore', 'pipe', 'inherit'] });
  let output = '';
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('form test server did not start: ' + output)), 15000);
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /listening on (\d+)/.exec(output);
      if (match) {
        clearTimeout(timer);
        resolve(Number(match[1]));
      }
    });
    child.on('exit', (code) => reject(new Error(`form test server exited with ${code}: ${output}`)));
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

// Server and browser started before the tests of a file, stopped after them; `extraEnv`
// reaches the server (VERIFY_FORM_MODE=1: document-type configuration).
export function useFormServer(test, extraEnv = {}) {
  const context = { server: null, browser: null };
  test.before(async () => {
    context.server = await startFormServer(extraEnv);
    context.browser = await startBrowser();
  });
  test.after(async () => {
    if (context.browser) await context.browser.close();
    if (context.server) await context.server.stop();
  });
  return context;
}

// A new browser context signed in as the user ("ana", or "luis" who uses the decimal comma),
// on the form bound to the first document.
export async function openForm(context, user = 'ana') {
  const browserContext = await context.browser.newContext({ locale: 'en-US' });
  const page = await browserContext.newPage();
  await page.goto(context.server.url);
  await widget(page, 'user').fill(user);
  await widget(page, 'password').fill(`${user}-pass`);
  await widget(page, 'submit-button').click();
  await widget(page, 'inputform').waitFor();
  return { page, close: () => browserContext.close() };
}

// Types into a field and leaves it, so the browser reports the change.
export async function typeInto(page, field, text) {
  const control = widget(page, `field_${field}`);
  await control.fill(text);
  await control.press('Tab');
}

// Waits until the shown document tree holds the line "name=value".
export async function treeHas(page, line) {
  await page.waitForFunction(
    ([name, expected]) => {
      const tree = document.querySelector(`[data-name="${name}"]`);
      return tree && tree.textContent.split('\n').includes(expected);
    },
    ['tree', line],
  );
}
