// Shared by the browser-test helpers: the environment of a data folder of its own, a test
// program spawned until it prints its port, and the session test servers of the build.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

export function requiredEnv(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set; run the browser tests through ctest`);
  return value;
}

// A file of the build, given by its path below the build folder (the docroot's parent).
export function buildPath(...parts) {
  return path.join(path.dirname(requiredEnv('WEBUI_DOCROOT')), ...parts);
}

// The settings and data places of a program run inside `folder`.
export function dataFolderEnv(folder) {
  return {
    VARN_DATA_DIR: path.join(folder, 'data'),
    VARN_LOG_DIR: path.join(folder, 'log'),
    VARN_MACHINE_SETTINGS: path.join(folder, 'machine.ini'),
    VARN_USER_SETTINGS: path.join(folder, 'user.ini'),
    VARN_PWHASH_LEVEL: 'min',
  };
}

// Spawns the program and waits until its console output matches `pattern` (the port in its
// first group). Returns the child, the port and the output read so far.
export async function spawnListening(
  program,
  args,
  { env = process.env, name = 'test server', timeout = 10000, pattern = /listening on (\d+)/, stderr = 'inherit' } = {},
) {
  const child = spawn(program, args, { env, stdio: ['ignore', 'pipe', stderr] });
  if (stderr === 'pipe') child.stderr.on('data', () => {});
  let output = '';
  child.stdout.on('data', (chunk) => {
    output += chunk;
  });
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${name} did not start: ` + output)), timeout);
    child.stdout.on('data', () => {
      const match = pattern.exec(output);
      if (!match) return;
      clearTimeout(timer);
      resolve(Number(match[1]));
    });
    child.on('exit', (code) => reject(new Error(`${name} exited with ${code}: ${output}`)));
  });
  return { child, port, output: () => output };
}

// Ends the child with SIGTERM unless it has ended already; resolves to its exit code.
export async function stopChild(child) {
  if (child.exitCode !== null) return child.exitCode;
  child.kill('SIGTERM');
  const [code] = await once(child, 'exit');
  return code;
}

// Starts a session test server of the build (`binary` below the build folder) on a fresh
// data folder with the administrator "admin-pass"; `extraEnv` comes on top. stop() ends it
// and removes the folder.
export async function startSessionTestServer(binary, { prefix, name, timeout, extraEnv = {} }) {
  const folder = mkdtempSync(path.join(tmpdir(), prefix));
  const program = buildPath(...binary);
  const env = { ...process.env, ...dataFolderEnv(folder), VARN_ADMIN_PASSWORD: 'admin-pass', ...extraEnv };
  delete env.VARN_DB;
  const args = ['--http-address=127.0.0.1', '--http-port=0', `--docroot=${process.env.WEBUI_DOCROOT}`];
  const { child, port, output } = await spawnListening(program, args, { env, name, timeout });
  return {
    url: `http://127.0.0.1:${port}/`,
    program,
    env,
    // What the server printed on its console so far.
    output,
    async stop() {
      await stopChild(child);
      rmSync(folder, { recursive: true, force: true });
    },
  };
}
