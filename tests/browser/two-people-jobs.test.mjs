// Two administrators on one job's pages: each saves only what they changed, so neither a
// switch to another job, signing out nor a session's expiry writes a stale copy of the job
// back; a value the other stored meanwhile is refused with a message and never written later.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, testData, useProgram } from './qmv-helpers.mjs';
import { choose, expand, jobMember, tree } from './jobs-helpers.mjs';
import { waitForQuiet } from './typing-helpers.mjs';
import { openSideBySide, readUntil, shortSessionArgs } from './two-people-helpers.mjs';

const data = makeDataFolder();
const ids = {};
const run = useProgram(test, data, {
  // The session timer's ticks keep open pages alive; a closed one ends three seconds after it went.
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD, VARN_SESSION_TIMER_MS: '500' },
  args: shortSessionArgs(data, 3),
  setUp: () => {
    for (const name of ['Compartido', 'Otro']) ids[name] = testData(data, 'job', name, `${name} inicial`, 'linked').split('@')[1];
    testData(data, 'user', 'zoe', 'Zoe-pass-1', 'admin');
  },
});

const PEOPLE = [['admin', ADMIN_PASSWORD], ['zoe', 'Zoe-pass-1']];

function storedDescription(job) {
  return query(data, `SELECT job_description FROM qmv_jobs WHERE id_job = '${ids[job]}'`)[0][0];
}

async function openSettings(page, job) {
  await tree(page).waitFor();
  await expand(page, job);
  await choose(page, job, 'Configuración');
  await named(page, 'job_name').and(page.locator(`[value="${job}"]`)).waitFor();
}

async function setDescription(page, text) {
  await named(page, 'job_description').fill(text);
  await named(page, 'job_description').press('Tab');
  await waitForQuiet(page);
}

// The administrator's live sessions in the session table.
function adminSessions() {
  return Number(query(data, 'SELECT COUNT(*) FROM qmv_session_man JOIN qmv_users ON qmv_session_man.userid = qmv_users.id ' +
    "WHERE qmv_users.name = 'admin'")[0][0]);
}

// Ways the first administrator's screen lets the job go, and when it has: none writes the job back.
const LEAVINGS = [
  ['switching to another job', async (page) => {
    await expand(page, 'Otro');
    await choose(page, 'Otro', 'Configuración');
    await waitForQuiet(page);
  }],
  ['signing out', async (page) => {
    await named(page, 'qmk_user_menu').getByText('admin', { exact: true }).click();
    await named(page, 'qmk_user_popup').getByText('Cerrar sesión').click();
    await page.locator('.webui-dialog .modal-content:visible').getByRole('button', { name: 'Sí' }).click();
    await named(page, 'user').waitFor();
  }],
  ['letting the session expire', async (page) => {
    await page.context().close();
    // The session's end (three seconds after its page went) takes its row with it.
    assert.equal(await readUntil(adminSessions, (count) => count === 0), 0);
  }],
];

for (const [leaving, leave] of LEAVINGS) {
  test(`the job the other administrator saved is not undone by ${leaving}`, async () => {
    const [first, second] = await openSideBySide(run, '/Jobs', PEOPLE);
    await openSettings(first, 'Compartido');
    await openSettings(second, 'Compartido');
    const saved = `Guardada por zoe (${leaving})`;
    await setDescription(second, saved);
    assert.equal(await readUntil(() => storedDescription('Compartido'), (v) => v === saved), saved);
    await leave(first);
    assert.equal(storedDescription('Compartido'), saved);
    assert.equal(jobMember(data, 'Compartido', 'description'), saved);
    await second.context().close();
    await first.context().close().catch(() => {});
  });
}

test('a value the other administrator stored meanwhile is refused with a message and never written later', async () => {
  const [first, second] = await openSideBySide(run, '/Jobs', PEOPLE);
  await openSettings(first, 'Compartido');
  await openSettings(second, 'Compartido');
  await setDescription(second, 'La de zoe');
  await named(first, 'job_description').fill('La del admin');
  await named(first, 'job_description').press('Tab');
  await first.getByText('Otro usuario ha guardado este valor del trabajo mientras tanto', { exact: false }).waitFor();
  await first.getByRole('button', { name: /Ok|Aceptar/ }).click();
  assert.equal(storedDescription('Compartido'), 'La de zoe');
  // The refused change does not come back with the first session's end.
  await first.context().close();
  assert.equal(await readUntil(adminSessions, (count) => count === 0), 0);
  assert.equal(storedDescription('Compartido'), 'La de zoe');
  assert.equal(jobMember(data, 'Compartido', 'description'), 'La de zoe');
  await second.context().close();
});
