// Shared by the services browser tests: starts the services test server (the real session
// object with a test screen on the dashboard) on a fresh data folder with short session and
// batch-request timings, and signs users in through the login form.
import { signInAs, useTestServer, widget } from './helpers.mjs';
import { startSessionTestServer } from './test-server.mjs';

export { widget };

// Session timer 300 ms; request dialogs tick every 100 ms (auto-accept after 10 s, the
// waiting dialog gives up after 15 s): long enough for a holder's answer to come back on a
// loaded machine before the requester gives up.
export const TIMINGS = { VARN_SESSION_TIMER_MS: '300', VARN_BATCH_REQUEST_TICK_MS: '100' };

export function startServicesServer() {
  return startSessionTestServer(['webserver', 'session', 'services_test_server'], {
    prefix: 'varn-services-',
    name: 'services test server',
    timeout: 15000,
    extraEnv: TIMINGS,
  });
}

// Server and browser started before the tests of a file, stopped after them.
export function useServicesServer(test) {
  return useTestServer(test, startServicesServer);
}

// A new browser context signed in as the user, on the test screen.
export function signIn(context, user) {
  return signInAs(context, user, (page) => widget(page, 'who'));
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
