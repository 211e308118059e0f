// Shared by the browser tests on the panels test server: the server of a test file, and
// queries on its database.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { useTestServer } from './helpers.mjs';
import { startSessionTestServer } from './test-server.mjs';

// The panels test server of the test file, on a data folder of its own named by `prefix`.
export function usePanelsServer(test, prefix) {
  return useTestServer(test, () => startSessionTestServer(['webserver', 'panels', 'panels_test_server'], {
    prefix,
    name: 'panels test server',
    timeout: 20000,
    extraEnv: { LC_ALL: 'C' },
  }));
}

// The rows of a query on the server's database, each an array of texts.
export function panelsQuery(context, sql) {
  const database = path.join(context.server.env.VARN_DATA_DIR, 'varn.db');
  return execFileSync('sqlite3', ['-separator', '\t', database, sql], { encoding: 'utf8' })
    .split('\n').filter((line) => line.length > 0).map((line) => line.split('\t'));
}
