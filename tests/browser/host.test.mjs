// varn_qmv itself: started in console mode on a free port, it serves the placeholder page,
// icons from its icon folder, and refuses icon names that leave the folder.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startBrowser } from './helpers.mjs';

// The program beside the build's docroot, unless VARN_QMV names it.
function programPath() {
  if (process.env.VARN_QMV) return process.env.VARN_QMV;
  const docroot = process.env.WEBUI_DOCROOT;
  if (!docroot) throw new Error('WEBUI_DOCROOT is not set; run the browser tests through ctest');
  return path.join(path.dirname(docroot), 'programs', 'varn_qmv');
}

async function startProgram(dataFolder) {
  const env = {
    ...process.env,
    VARN_DATA_DIR: path.join(dataFolder, 'data'),
    VARN_LOG_DIR: path.join(dataFolder, 'log'),
    VARN_MACHINE_SETTINGS: path.join(dataFolder, 'machine.ini'),
    VARN_USER_SETTINGS: path.join(dataFolder, 'user.ini'),
  };
  const child = spawn(programPath(), ['runasexe', '-port:0', '--http-address=127.0.0.1'], {
    env,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  child.stderr.on('data', () => {});
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('varn_qmv did not start: ' + output)), 15000);
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /Listening on port (\d+)/.exec(output);
      if (match) {
        clearTimeout(timer);
        resolve(Number(match[1]));
      }
    });
    child.on('exit', (code) => reject(new Error(`varn_qmv exited with ${code}: ${output}`)));
  });
  return {
    url: `http://127.0.0.1:${port}/`,
    // The exit code once the program has ended by itself, or null after the time.
    async exited(milliseconds) {
      if (child.exitCode !== null) return child.exitCode;
      const timeout = new Promise((resolve) => setTimeout(() => resolve([null]), milliseconds));
      const [code] = await Promise.race([once(child, 'exit'), timeout]);
      return code;
    },
    async stop() {
      if (child.exitCode !== null) return 0;
      child.kill('SIGTERM');
      const [code] = await once(child, 'exit');
      return code;
    },
  };
}

test('varn_qmv serves the placeholder page and its icons', async () => {
  const dataFolder = mkdtempSync(path.join(tmpdir(), 'varn-host-'));
  const server = await startProgram(dataFolder);
  const browser = await startBrowser();
  try {
    const page = await browser.newPage();
    await page.goto(server.url);
    assert.equal(
      (await page.locator('[data-name="qmv_placeholder"]').textContent()).trim(),
      'La aplicación web se está preparando.',
    );

    const icon = await page.request.get(server.url + 'vlr_geticon?icon=icons_o/16x16/clock.png');
    assert.equal(icon.status(), 200);
    assert.equal(icon.headers()['content-type'], 'image/png');
    const body = await icon.body();
    assert.deepEqual([...body.subarray(1, 4)], [...Buffer.from('PNG')]);

    const refused = await page.request.get(server.url + 'vlr_geticon?icon=../../../etc/passwd');
    assert.equal((await refused.body()).length, 0);
    assert.notEqual(refused.headers()['content-type'], 'image/png');

    const styles = await page.request.get(server.url + 'qmv/qmv_styles_v1.css');
    assert.equal(styles.status(), 200);
  } finally {
    await browser.close();
    const code = await server.stop();
    rmSync(dataFolder, { recursive: true, force: true });
    assert.equal(code, 0);
  }
});

test('"/closeserver" stops varn_qmv only from this machine without a proxy', async () => {
  const dataFolder = mkdtempSync(path.join(tmpdir(), 'varn-host-'));
  const server = await startProgram(dataFolder);
  try {
    const proxied = await fetch(server.url + 'closeserver', { headers: { 'X-Forwarded-For': '203.0.113.9' } });
    await proxied.text();
    const still = await fetch(server.url);
    assert.equal(still.status, 200);
    assert.match(await still.text(), /La aplicación web se está preparando\./);

    await fetch(server.url + 'closeserver').then((answer) => answer.text()).catch(() => {});
    assert.equal(await server.exited(10000), 0);
  } finally {
    await server.stop();
    rmSync(dataFolder, { recursive: true, force: true });
  }
});
