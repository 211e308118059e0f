// varn_qmv around its sessions: the first administrator's password, an unreachable database,
// the HTTPS redirect, the reverse proxy's user header and the "checkalive" self-test.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { startBrowser } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, signIn, startProgram, testData } from './qmv-helpers.mjs';

let browser;
test.before(async () => {
  browser = await startBrowser();
});
test.after(async () => {
  if (browser) await browser.close();
});

// Starts varn_qmv on a fresh data folder, runs `body` with it, then stops and removes both.
async function withProgram(options, body) {
  const data = makeDataFolder();
  const server = await startProgram(data, options(data));
  try {
    await body(server, data);
  } finally {
    await server.stop();
    data.remove();
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

test('the first start prints a generated administrator password on the console, or uses the given one', async () => {
  await withProgram(() => ({ env: { VARN_ADMIN_PASSWORD: '' } }), async (server) => {
    const printed = /First administrator created: user "admin", password "([^"]+)"/.exec(server.output());
    assert.ok(printed, server.output());
    const page = await browser.newPage({ locale: 'es-ES' });
    await page.goto(server.url);
    await signIn(page, 'admin', printed[1]);
    await page.locator('[data-name="qmk_header"]').waitFor();
    await page.close();
  });
  await withProgram(() => ({ env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD } }), async (server) => {
    assert.doesNotMatch(server.output(), /First administrator created/);
    const page = await browser.newPage({ locale: 'es-ES' });
    await page.goto(server.url);
    await signIn(page, 'admin', ADMIN_PASSWORD);
    await page.locator('[data-name="qmk_header"]').waitFor();
    await page.close();
  });
});

test('an unreachable database shows only the database error screen', async () => {
  const closedPort = await freePort();
  const env = { VARN_DB: `postgresql://varn:none@127.0.0.1:${closedPort}/varn?connect_timeout=2` };
  await withProgram(() => ({ env }), async (server) => {
    const page = await browser.newPage({ locale: 'es-ES' });
    await page.goto(server.url);
    const message = page.locator('[data-name="qmk_error_message"]');
    assert.equal((await message.textContent()).trim(),
      'No se puede conectar con la base de datos, consulte con su administrador.');
    assert.equal(await page.locator('[data-name="qmk_login"]').count(), 0);
    await page.close();
  });
});

test('plain HTTP is sent to the HTTPS port when one is configured', async () => {
  const httpsPort = await freePort();
  await withProgram((data) => {
    const key = path.join(data.folder, 'key.pem');
    const certificate = path.join(data.folder, 'cert.pem');
    execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', certificate,
      '-days', '1', '-subj', '/CN=127.0.0.1'], { stdio: 'ignore' });
    return {
      env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
      args: [`--https-port=${httpsPort}`, `--https-address=127.0.0.1`, `--ssl-certificate=${certificate}`,
        `--ssl-private-key=${key}`],
    };
  }, async (server) => {
    const context = await browser.newContext({ ignoreHTTPSErrors: true, locale: 'es-ES' });
    const page = await context.newPage();
    await page.goto(server.url + '?_=/Dashboard');
    await page.waitForURL(`https://127.0.0.1:${httpsPort}/**`);
    await page.locator('[data-name="qmk_login"]').waitFor();
    await context.close();
  });
});

test('the proxy user header signs in only when it comes from a trusted proxy', async () => {
  const header = { 'X-DADA-Proxy-AUTH-USER': 'CORP\\ana' };
  const mapUser = (data) => {
    const id = testData(data, 'user', 'ana', 'Ana-pass-1', 'operator');
    query(data, `INSERT INTO qmv_user_params (usr_id, property, value) VALUES ('${id}', 'uservar.LDAP_USER_AUTH', 'CORP\\ana')`);
  };

  await withProgram(() => ({}), async (server, data) => {
    mapUser(data);
    const context = await browser.newContext({ extraHTTPHeaders: header });
    const page = await context.newPage();
    await page.goto(server.url);
    await page.locator('[data-name="qmk_login"]').waitFor();
    await context.close();
  });

  await withProgram((data) => {
    const config = path.join(data.folder, 'wt_config.xml');
    writeFileSync(config, '<webui><trusted-proxies><proxy>127.0.0.1</proxy></trusted-proxies></webui>');
    return { args: [`--config=${config}`] };
  }, async (server, data) => {
    mapUser(data);
    const context = await browser.newContext({ extraHTTPHeaders: header });
    const page = await context.newPage();
    await page.goto(server.url);
    await page.locator('[data-name="qmk_header"]').waitFor();
    // The browser's own request for /favicon.ico is a page of its own too, so count at least one.
    const logons = query(data, "SELECT Description FROM qmv_user_activity WHERE activity = 'UserLogon'");
    assert.ok(logons.length >= 1);
    assert.match(logons[0][0], /^ADS User \[CORP\\ana\] logged as \[ana\] has login on server .+ \(client ip: 127\.0\.0\.1\)$/);
    await context.close();
  });
});

test('"checkalive" from this machine stops the server; through a proxy it does nothing', async () => {
  await withProgram(() => ({}), async (server) => {
    await fetch(server.url + '?checkalive=1', { headers: { 'X-Forwarded-For': '203.0.113.9' } }).then((r) => r.text());
    assert.equal(await server.exited(1500), null);
    await fetch(server.url + '?checkalive=1').then((r) => r.text()).catch(() => {});
    assert.equal(await server.exited(10000), 0);
    assert.match(server.output(), /STOP\/QUIT\.\.\./);
  });
});
