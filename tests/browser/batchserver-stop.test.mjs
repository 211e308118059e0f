// The input server's "Stop" button: the question "Do you want to stop the service?"; Cancel
// leaves the server running, Yes ends it in order with exit code 0.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { once } from 'node:events';
import { startBrowser } from './helpers.mjs';
import { makeDataFolder } from './qmv-helpers.mjs';
import { buildPath, spawnListening, stopChild } from './test-server.mjs';

async function startInputServer(data) {
  const { child, port } = await spawnListening(buildPath('programs', 'varn_input_server'), ['-runasexe', '-port:0'], {
    env: { ...process.env, ...data.env, VARN_BATCH_TURN_MS: '1' },
    name: 'varn_input_server',
    timeout: 15000,
    pattern: /Listening on port (\d+)/,
    stderr: 'pipe',
  });
  return { child, url: `http://127.0.0.1:${port}/` };
}

function question(page) {
  return page.locator('.webui-dialog .modal-content:visible').filter({ hasText: 'Do you want to stop the service?' });
}

test('"Stop" asks first; Cancel keeps the input server, Yes ends it in order', async () => {
  const data = makeDataFolder();
  const server = await startInputServer(data);
  const browser = await startBrowser();
  try {
    const page = await browser.newPage();
    await page.goto(server.url + 'view_activity');
    await page.getByRole('button', { name: 'Stop' }).click();
    await question(page).getByRole('button', { name: 'Cancel' }).click();
    await question(page).waitFor({ state: 'hidden' });
    // The server still answers and its loop goes on.
    await page.goto(server.url + 'view_activity');
    await page.getByText('Sleeping Service').first().waitFor();
    assert.equal(server.child.exitCode, null);

    await page.getByRole('button', { name: 'Stop' }).click();
    const exited = once(server.child, 'exit');
    await question(page).getByRole('button', { name: 'Yes' }).click();
    const [code] = await exited;
    assert.equal(code, 0);
  } finally {
    await browser.close();
    await stopChild(server.child);
    data.remove();
  }
});
