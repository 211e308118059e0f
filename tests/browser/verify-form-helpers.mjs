// Shared by the data-entry form's browser tests: starts the form test server (the real
// session object with the form bound to the fixture batch) on a fresh data folder and signs
// an editor in.
import { signInAs, useTestServer, widget } from './helpers.mjs';
import { startSessionTestServer } from './test-server.mjs';

export { widget };

function startFormServer(extraEnv) {
  return startSessionTestServer(['webserver', 'verify', 'verify_form_test_server'], {
    prefix: 'varn-verify-form-',
    name: 'form test server',
    timeout: 15000,
    extraEnv: { LC_ALL: 'C', ...extraEnv },
  });
}

// Server and browser started before the tests of a file, stopped after them; `extraEnv`
// reaches the server (VERIFY_FORM_MODE=1: document-type configuration).
export function useFormServer(test, extraEnv = {}) {
  return useTestServer(test, () => startFormServer(extraEnv));
}

// A new browser context signed in as the user ("ana", or "luis" who uses the decimal comma),
// on the form bound to the first document.
export function openForm(context, user = 'ana') {
  return signInAs(context, user, (page) => widget(page, 'inputform'));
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
