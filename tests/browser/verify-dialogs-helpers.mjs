// Shared by the workspace dialogs' browser tests: starts the dialogs' test server (the real
// session object with a test screen showing the batch document grid of a fixture batch and
// one button per dialog) on a fresh data folder, and signs users in through the login form.
import { signInAs, useTestServer, widget } from './helpers.mjs';
import { startSessionTestServer } from './test-server.mjs';

export { widget };

function startDialogsServer() {
  return startSessionTestServer(['webserver', 'verify', 'verify_dialogs_test_server'], {
    prefix: 'varn-verifydlg-',
    name: 'dialogs test server',
    timeout: 20000,
  });
}

// Server and browser started before the tests of a file, stopped after them.
export function useDialogsServer(test) {
  return useTestServer(test, startDialogsServer);
}

// A new browser context signed in as the user (password "<user>-pass"), on the test screen
// with the grid's rows drawn.
export function signIn(context, user) {
  return signInAs(context, user, (page) => widget(page, 'batch_grid').locator('[data-r="0"]'), {
    viewport: { width: 1280, height: 1200 },
  });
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
