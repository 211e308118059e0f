// What a page held goes when the page ends, while a second person works on: the batch the
// output page shows is let go when its tab is closed (its leave beacon, long before the
// session time-out) and when its browser went away without a word (the end of its session at
// a short time-out), so that the other administrator's output page loads it; the row of a
// session whose browser went away, or whose server ended, leaves the users screen's table.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, testData, useProgram } from './qmv-helpers.mjs';
import { choose, dialogWithTitle, expand, outputTestData } from './jobs-helpers.mjs';
import { rowOf } from './users-admin-helpers.mjs';
import { openSideBySide, readUntil, shortSessionArgs } from './two-people-helpers.mjs';

// Two servers of the same data: one with the usual session time-out, where only the leave
// beacon can end a closed page soon, and one whose pages gone silent end three seconds later
// (the session timer's ticks keep the open ones alive).
function useServer(args) {
  const data = makeDataFolder();
  const ids = {};
  const run = useProgram(test, data, {
    env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD, VARN_SESSION_TIMER_MS: '500' },
    args: args(data),
    setUp: () => {
      outputTestData(data, 'register');
      outputTestData(data, 'job', 'Salida');
      outputTestData(data, 'batch', 'Salida', 'B1', '1', '0');
      ids.zoe = testData(data, 'user', 'zoe', 'Zoe-pass-1', 'admin');
      ids.fran = testData(data, 'user', 'fran', 'Fran-pass-1', 'operator');
    },
  });
  return { data, ids, run };
}

const usual = useServer(() => []);
const short = useServer((data) => shortSessionArgs(data, 3));

function batchLocks(server) {
  return query(server.data, 'SELECT lock_key FROM qmv_batch_locks').map((row) => row[0]);
}

function sessionRows(server, user) {
  return Number(query(server.data, `SELECT COUNT(*) FROM qmv_session_man WHERE userid = '${server.ids[user]}'`)[0][0]);
}

async function openOutputPage(page) {
  await expand(page, 'Salida');
  await choose(page, 'Salida', 'Opciones de salida');
  await named(page, 'output_batch').waitFor();
}

// Picks the batch on the output page: true when its output chain shows, false when the page
// says it cannot load it (the notice answered).
async function pickBatch(page, batch) {
  await named(page, 'output_batch').selectOption('');
  await named(page, 'output_batch').selectOption(batch);
  const tree = named(page, 'output_tree').locator('.webui-tree-node').first();
  const notice = dialogWithTitle(page, 'Atención').getByText('No se puede cargar el lote', { exact: true });
  await tree.or(notice).waitFor();
  if (await tree.isVisible()) return true;
  await dialogWithTitle(page, 'Atención').locator('.modal-footer button').click();
  await dialogWithTitle(page, 'Atención').waitFor({ state: 'detached' });
  return false;
}

// A browser that goes away says nothing: no leave beacon, no more events.
async function goAway(page) {
  await page.context().setOffline(true);
  await page.context().close();
}

// How the holding page ends, on which server: a closed tab's page ends with its beacon, long
// before the usual time-out; a browser gone without a word ends its session at the time-out.
const ENDINGS = [
  ['its tab is closed', usual, (page) => page.close()],
  ['its browser went away', short, goAway],
];

for (const [ending, server, end] of ENDINGS) {
  test(`the batch the output page shows is let go when ${ending}`, async () => {
    const [holder, other] = await openSideBySide(server.run, '/Jobs',
      [['admin', ADMIN_PASSWORD], ['zoe', 'Zoe-pass-1']]);
    await openOutputPage(holder);
    await openOutputPage(other);
    assert.equal(await pickBatch(holder, 'B1'), true);
    assert.equal(batchLocks(server).length, 1);
    assert.equal(await pickBatch(other, 'B1'), false, 'held by the first page');
    await end(holder);
    assert.deepEqual(await readUntil(() => batchLocks(server), (locks) => locks.length === 0), []);
    assert.equal(await pickBatch(other, 'B1'), true);
    await other.context().close();
    await holder.context().close().catch(() => {});
  });
}

test('a session whose browser went away leaves the users screen\'s table', async () => {
  const [fran] = await openSideBySide(short.run, '/Batches', [['fran', 'Fran-pass-1']]);
  const [admin] = await openSideBySide(short.run, '/WorkGroups', [['admin', ADMIN_PASSWORD]]);
  await rowOf(admin, 'sessions_table', 'fran').waitFor();
  await goAway(fran);
  assert.equal(await readUntil(() => sessionRows(short, 'fran'), (count) => count === 0), 0);
  await named(admin, 'refresh_sessions').click();
  await rowOf(admin, 'sessions_table', 'admin').waitFor();
  assert.equal(await rowOf(admin, 'sessions_table', 'fran').count(), 0);
  await admin.context().close();
});

test('a row no session updates any more (its server ended) is not listed and goes', async () => {
  query(usual.data, 'INSERT INTO qmv_session_man (sessionid, userid, admstat1, ldat, lupt) VALUES ' +
    `('LEFTOVER', '${usual.ids.fran}', '/Dashboard', datetime('now', 'localtime', '-2 hours'), ` +
    "datetime('now', 'localtime', '-1 hours'))");
  const [admin] = await openSideBySide(usual.run, '/WorkGroups', [['admin', ADMIN_PASSWORD]]);
  await rowOf(admin, 'sessions_table', 'admin').waitFor();
  assert.equal(await rowOf(admin, 'sessions_table', 'fran').count(), 0);
  assert.equal(sessionRows(usual, 'fran'), 0);
  await admin.context().close();
});
