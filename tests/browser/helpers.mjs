// Shared by the browser tests: starts the kit's test server on a free port and a headless
// Debian chromium through playwright-core, and stops both again.
import { chromium } from 'playwright-core';
import { requiredEnv, spawnListening, stopChild } from './test-server.mjs';

const CHROMIUM_ARGS = [
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

// Starts webui_test_server with port 0 and waits for the port it prints.
export async function startServer(extraArgs = []) {
  const args = ['--http-address=127.0.0.1', '--http-port=0', `--docroot=${requiredEnv('WEBUI_DOCROOT')}`, ...extraArgs];
  const { child, port } = await spawnListening(requiredEnv('WEBUI_TEST_SERVER'), args);
  return {
    url: `http://127.0.0.1:${port}/`,
    async stop() {
      await stopChild(child);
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

// Server (from `start`) and browser started before the tests of a file, both stopped after them.
export function useTestServer(test, start) {
  const context = { server: null, browser: null };
  test.before(async () => {
    context.server = await start();
    context.browser = await startBrowser();
  });
  test.after(async () => {
    if (context.browser) await context.browser.close();
    if (context.server) await context.server.stop();
  });
  return context;
}

// The kit's test server and a browser for the tests of a file.
export function useServerAndBrowser(test) {
  return useTestServer(test, startServer);
}

// A new browser context (`options`) signed in as the user with password "<user>-pass"
// through the login form; resolves once the widget `ready` is shown.
export async function signInAs(context, user, ready, options = {}) {
  const browserContext = await context.browser.newContext({ locale: 'en-US', ...options });
  const page = await browserContext.newPage();
  await page.goto(context.server.url);
  await widget(page, 'user').fill(user);
  await widget(page, 'password').fill(`${user}-pass`);
  await widget(page, 'submit-button').click();
  await ready(page).waitFor();
  return { page, close: () => browserContext.close() };
}
