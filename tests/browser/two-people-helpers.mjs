// Two people at once: two signed-in sessions of varn_qmv side by side, each in a browser context
// of its own (its own cookies), for the tests of what one person's work does to the other's.
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { openScreen } from './users-admin-helpers.mjs';

// Opens `internalPath` for each [user, password] of `people` in its own context and signs in;
// the pages, in the same order, once each shows its header.
export async function openSideBySide(run, internalPath, people, { viewport = { width: 1280, height: 720 } } = {}) {
  const pages = [];
  for (const [user, password] of people)
    pages.push(await openScreen(run, user, password, { path: internalPath, ready: 'qmk_header', viewport }));
  return pages;
}

// The server arguments for a session time-out of `seconds` after a page's last sign of life:
// a closed page's session ends that long after it went.
export function shortSessionArgs(data, seconds = 2) {
  const file = path.join(data.folder, 'short_sessions.xml');
  writeFileSync(file, `<webui><session-timeout>${seconds}</session-timeout><bootstrap-timeout>20</bootstrap-timeout></webui>`);
  return [`--config=${file}`];
}

// Waits until `read()` gives what `done` accepts, reading again every 100 ms for up to `ms`;
// what it gives last.
export async function readUntil(read, done, ms = 30000) {
  const deadline = Date.now() + ms;
  let value = read();
  while (!done(value) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    value = read();
  }
  return value;
}
