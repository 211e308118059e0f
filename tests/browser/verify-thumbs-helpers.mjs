// Shared by the thumbnail strip's browser tests: starts the thumbnails test server (the
// real session object with the strip and the page view on a fixture batch per user) on a
// fresh data folder, signs a user in and reads a saved batch back through the core.
import { execFileSync } from 'node:child_process';
import { signInAs, useTestServer, widget } from './helpers.mjs';
import { startSessionTestServer } from './test-server.mjs';

export { widget };

export async function startThumbsServer() {
  const server = await startSessionTestServer(['webserver', 'verify', 'verify_thumbs_test_server'], {
    prefix: 'varn-thumbs-',
    name: 'thumbs test server',
    timeout: 30000,
  });
  return {
    ...server,
    // The user's batch as saved, read back through the core: "[A1 A2] [B1]".
    savedTree(user) {
      return execFileSync(server.program, ['--dump', user], { env: server.env }).toString().trim();
    },
  };
}

export function useThumbsServer(test) {
  return useTestServer(test, startThumbsServer);
}

// A new browser context signed in as the user, on the strip of the user's batch.
export function signIn(context, user) {
  return signInAs(context, user, (page) => widget(page, 'thumbs_grid'), { viewport: { width: 1200, height: 1000 } });
}

// Waits until the report text is `expected` and returns it.
export async function reported(page, expected) {
  await page.waitForFunction(
    (text) => document.querySelector('[data-name="report"]')?.textContent === text,
    expected,
    { timeout: 30000 },
  ).catch(() => {});
  return widget(page, 'report').textContent();
}
