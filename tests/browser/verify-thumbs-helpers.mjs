// Shared by the thumbnail strip's browser tests: starts the thumbnails test server (the
// real session object with the strip and the page view on a fixture batch per user) on a
// fresh data folder, signs a user in and reads a saved batch back through the core.
import { execFileSync, spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startBrowser, widget } from './helpers.mjs';

export { widget };

function serverPath() {
  const docroot = process.env.WEBUI_DOCROOT;
  if (!docroot) throw new Error('WEBUI_DOCROOT is not set; run the browser tests through ctest');
  return path.join(path.dirname(docroot), 'webserver', 'verify', 'verify_thumbs_test_server');
}

function serverEnv(folder) {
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
  return env;
}

export async function startThumbsServer() {
  const folder = mkdtempSync(path.join(tmpdir(), 'varn-thumbs-'));
  const env = serverEnv(folder);
  const args = ['--http-address=127.0.0.1', '--http-port=0', `--docroot=${process.env.WEBUI_DOCROOT}`];
  const child = spawn(serverPath(), args, { env, stdio: ['ignore', 'pipe', 'inherit'] });
  let output = '';
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('thumbs test server did not start: ' + output)), 30000);
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /listening on (\d+)/.exec(output);
      if (match) {
        clearTimeout(timer);
        resolve(Number(match[1]));
      }
    });
    child.on('exit', (code) => reject(new Error(`thumbs test server exited with ${code}: ${output}`)));
  });
  return {
    url: `http://127.0.0.1:${port}/`,
    // The user's batch as saved, read back through the core: "[A1 A2] [B1]".
    savedTree(user) {
      return execFileSync(serverPath(), ['--dump', user], { env }).toString().trim();
    },
    async stop() {
      if (child.exitCode === null) {
        child.kill('SIGTERM');
        await once(child, 'exit');
      }
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

export function useThumbsServer(test) {
  const context = { server: null, browser: null };
  test.before(async () => {
    context.server = await startThumbsServer();
    context.browser = await startBrowser();
  });
  test.after(async () => {
    if (context.browser) await context.browser.close();
    if (context.server) await context.server.stop();
  });
  return context;
}

// A new browser context signed in as the user, on the strip of the user's batch.
export async function signIn(context, user) {
  const browserContext = await context.browser.newContext({ locale: 'en-US', viewport: { width: 1200, height: 1000 } });
  const page = await browserContext.newPage();
  await page.goto(context.server.url);
  await widget(page, 'user').fill(user);
  await widget(page, 'password').fill(`${user}-pass`);
  await widget(page, 'submit-button').click();
  await widget(page, 'thumbs_grid').waitFor();
  return { page, close: () => browserContext.close() };
}

// Waits until the report text is `expected` and returns it.
export async function reported(page, expected) {
  await page.waitForFunction(
    (text) => document.querySelector('[data-name="report"]')?.textContent === text,
    expected,
    { timeout: 10000 },
  ).catch(() => {});
  return widget(page, 'report').textContent();
}
