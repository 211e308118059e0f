// What the browser-scanning tests share: the desktop scanning client Varn_webclient of the
// build on its own port 9003 (headless, with SANE's "test" backend in a configuration folder
// of its own), and a small stand-in endpoint on the same port for the replies the real client
// never gives (another protocol version, a settings dialog that stays open). Whoever uses them
// holds the CTest resource lock "port_9003".
import { once } from 'node:events';
import { createServer } from 'node:http';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { buildPath, stopChild } from './test-server.mjs';

export const CLIENT_PORT = 9003;
export const TEST_SCANNER = 'frontend-tester';

// SANE's test backend with one device, and the client's settings for its model: `options` are
// the SANE options it scans with, `testConf` more lines of the backend's configuration.
function writeScannerFolder(folder, options, testConf) {
  const sane = path.join(folder, 'sane');
  mkdirSync(sane, { recursive: true });
  writeFileSync(path.join(sane, 'dll.conf'), 'test\n');
  writeFileSync(path.join(sane, 'test.conf'), ['number_of_devices 1', ...testConf].join('\n') + '\n');
  const values = Object.entries(options).map(([name, value]) => `${name}=sz:${value}`);
  writeFileSync(path.join(folder, 'client-user.ini'),
    [`[Software\\Varnex\\Varn_webclient\\Scanners\\${TEST_SCANNER}]`, ...values, ''].join('\n'));
  return sane;
}

// Starts the client on 9003; stop() ends it.
export async function startClient(folder, { options = {}, testConf = [] } = {}) {
  const sane = writeScannerFolder(folder, options, testConf);
  const env = {
    ...process.env,
    SANE_CONFIG_DIR: sane,
    VARN_USER_SETTINGS: path.join(folder, 'client-user.ini'),
    VARN_MACHINE_SETTINGS: path.join(folder, 'client-machine.ini'),
    VARN_LOG_DIR: path.join(folder, 'client-log'),
    VARN_DATA_DIR: path.join(folder, 'client-data'),
    TMPDIR: folder,
    VARN_UPLOAD_RETRY_MS: '20',
  };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const child = spawn(buildPath('programs', 'Varn_webclient'), [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk) => { output += chunk; });
  child.stderr.on('data', (chunk) => { output += chunk; });
  // Serving once "/qlr_version" answers; a client that ends or never answers is stopped.
  for (let i = 0; ; i += 1) {
    if (child.exitCode !== null) throw new Error(`Varn_webclient exited with ${child.exitCode}: ${output}`);
    try {
      if ((await fetch(`http://127.0.0.1:${CLIENT_PORT}/qlr_version`)).ok) break;
    } catch {
      // not listening yet
    }
    if (i === 750) {
      await stopChild(child);
      throw new Error('Varn_webclient did not start: ' + output);
    }
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  return { stop: () => stopChild(child) };
}

const GUID = 'A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF';

// A stand-in for the client: it speaks protocol `version`, offers one scanner "stub-scanner",
// never answers a settings request (with `holdScan`, nor a scan: the scan never ends), and
// records the actions it was asked for.
export async function startStandIn(version, { holdScan = false } = {}) {
  const actions = [];
  const held = [];
  const server = createServer((request, response) => {
    const url = new URL(request.url, `http://127.0.0.1:${CLIENT_PORT}`);
    const action = url.searchParams.get('acc') ?? '';
    actions.push(action);
    const cda = url.searchParams.get('cda');
    if (cda) response.setHeader('Access-Control-Allow-Origin', cda);
    response.setHeader('Access-Control-Allow-Credentials', 'true');
    const reply = (method, children) => response.end(
      `<?xml version="1.0" encoding="utf-8"?>\n<vlr version="${version}" method="${method}">${children}</vlr>\n`);
    if (action === 'session_start') return reply(action, `<session_start_token>${GUID}</session_start_token>`);
    if (action === 'session_create') return reply(action, `<session_id>${GUID}</session_id>`);
    if (action === 'get_scanner_list') return reply('get_version', '\n\t<source ProductName="stub-scanner" default="true"/>\n');
    if (action === 'show_scanner_settings' || (holdScan && action === 'scan_now')) return held.push(response);
    return reply(action, '\n');
  });
  server.listen(CLIENT_PORT, '127.0.0.1');
  await once(server, 'listening');
  return {
    actions,
    async stop() {
      for (const response of held) response.destroy();
      server.closeAllConnections();
      server.close();
      await once(server, 'close');
    },
  };
}
