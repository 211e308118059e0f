// varn_qmv itself: started in console mode on a free port, it serves the login page, icons
// from its icon folder, and refuses icon names that leave the folder.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startBrowser } from './helpers.mjs';
import { makeDataFolder, startProgram } from './qmv-helpers.mjs';

test('varn_qmv serves the login page and its icons', async () => {
  const data = makeDataFolder();
  const server = await startProgram(data);
  const browser = await startBrowser();
  try {
    const page = await browser.newPage();
    await page.goto(server.url);
    await page.locator('[data-name="qmk_login"]').waitFor();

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
    data.remove();
    assert.equal(code, 0);
  }
});

test('"/closeserver" stops varn_qmv only from this machine without a proxy', async () => {
  const data = makeDataFolder();
  const server = await startProgram(data);
  try {
    const proxied = await fetch(server.url + 'closeserver', { headers: { 'X-Forwarded-For': '203.0.113.9' } });
    await proxied.text();
    const still = await fetch(server.url);
    assert.equal(still.status, 200);
    assert.match(await still.text(), /data-name="qmk_login"/);

    await fetch(server.url + 'closeserver').then((answer) => answer.text()).catch(() => {});
    assert.equal(await server.exited(10000), 0);
  } finally {
    await server.stop();
    data.remove();
  }
});
