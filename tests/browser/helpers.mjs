// Shared by the browser tests: starts the kit's test server on a free port and a headless
// Debian chromium through playwright-core, and stops both again.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { chromium } from 'playwright-core';

const CHROMIUM_ARGS = [
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set; run the browser tests through ctest`);
  return value;
}

// Starts webui_test_server with port 0 and waits for the port it prints.
export async function startServer(extraArgs = []) {
  const args = ['--http-address=127.0.0.1', '--http-port=0', `--docroot=${required('WEBUI_DOCROOT')}`, ...extraArgs];
  const child = spawn(required('WEBUI_TEST_SERVER'), args, { stdio: ['ignore', 'pipe', 'inherit'] });
  let output = '';
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('test server did not start: ' + output)), 10000);
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /listening on (\d+)/.exec(output);
      if (match) {
        clearTimeout(timer);
        resolve(Number(match[1]));
      }
    });
    child.on('exit', (code) => reject(new Error(`test server exited with ${code}: ${output}`)));
  });
  return {
    url: `http://127.0.0.1:${port}/`,
    async stop() {
      if (child.exitCode !== null) return;
      child.kill('SIGTERM');
      await once(child, 'exit');
    },
  };
}

export async function startBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_ARGS,
  });
}

// The element of a widget by its object name.
export function widget(page, name) {
  return page.locator(`[data-name="${name}"]`);
}

// Both started before the tests of a file, both stopped after them.
export function useServerAndBrowser(test) {
  const context = { server: null, browser: null };
  test.before(async () => {
    context.server = await startServer();
    context.browser = await startBrowser();
  });
  test.after(async () => {
    if (context.browser) await context.browser.close();
    if (context.server) await context.server.stop();
  });
  return context;
}
