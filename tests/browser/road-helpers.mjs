// What the road tests share: a station of the four programs (the web server and the three
// batch servers) on a data folder of its own, on SQLite or on a database of its own in the
// PostgreSQL of the "postgres" fixture; the files a site drops into its hot folder; a mail put
// into a Dovecot mailbox of the "imap" fixture; the FTP area of the "ftp" fixture; and the
// administrator's steps in the job list that make a job ready for the road.
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdirSync, readFileSync } from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { saveScreenshot, assertVisible, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, signIn, startProgram } from './qmv-helpers.mjs';
import { choose, dialogWithTitle, drag, expand, node, tree, until } from './jobs-helpers.mjs';
import { configure } from './output-helpers.mjs';
import { buildPath, spawnListening, stopChild } from './test-server.mjs';
import { once } from 'node:events';

// ---- The station ----

function psql(connection, sql) {
  return execFileSync('psql', ['-X', '-q', '-A', '-t', '-F', '\t', '-v', 'ON_ERROR_STOP=1', connection, '-c', sql],
    { encoding: 'utf8', env: { ...process.env, PGOPTIONS: '-c client_min_messages=warning' } });
}

// The fixture's server as its superuser "postgres" reaches the database `name`: a plain URI,
// with no query part, as a site's administrator writes it.
function superuserUri(fixture, name) {
  const { hostname, port } = new URL(fixture);
  return `postgresql://postgres@${hostname}:${port}/${name}`;
}

// A data folder for one station; with `engine` "postgres" its database is a fresh database of
// the fixture's PostgreSQL (VARN_TEST_PG_CONNECTION_FILE), named by a plain URI. query() runs
// SQL on the station's database and gives the rows as arrays of texts; remove() deletes the
// folder and the database.
export function makeStation(engine = 'sqlite') {
  const data = makeDataFolder();
  let server = null;
  let database = null;
  if (engine === 'postgres') {
    server = superuserUri(readFileSync(process.env.VARN_TEST_PG_CONNECTION_FILE, 'utf8').trim(), 'postgres');
    database = `road_${randomBytes(6).toString('hex')}`;
    psql(server, `CREATE DATABASE ${database}`);
    data.env.VARN_DB = superuserUri(server, database);
  } else {
    delete data.env.VARN_DB;
  }
  const removeFolder = data.remove;
  return {
    ...data,
    engine,
    query(sql) {
      const text = database ? psql(data.env.VARN_DB, sql)
        : execFileSync('sqlite3', ['-separator', '\t', data.database, sql], { encoding: 'utf8' });
      return text.split('\n').filter((line) => line.length > 0).map((line) => line.split('\t'));
    },
    remove() {
      if (database) psql(server, `DROP DATABASE ${database} WITH (FORCE)`);
      removeFolder();
    },
  };
}

// The environment every program of the station runs with: the data folder, the first
// administrator's password, short turns of the batch servers' loops and a short stable time of
// dropped files.
function stationEnv(station, extra) {
  const env = { ...process.env, ...station.env, VARN_ADMIN_PASSWORD: ADMIN_PASSWORD, VARN_BATCH_TURN_MS: '1',
    VARN_INPUT_STABLE_SECONDS: '1', ...extra };
  if (!station.env.VARN_DB) delete env.VARN_DB;
  return env;
}

// Starts the batch server `program` with its status page on a free port; resolves once the
// page listens. kill() ends it as a crash would.
export async function startBatchServer(station, program, extraEnv = {}) {
  const { child, port, output } = await spawnListening(buildPath('programs', program), ['-runasexe', '-port:0'], {
    env: stationEnv(station, extraEnv),
    name: program,
    timeout: 30000,
    pattern: /Listening on port (\d+)/,
    stderr: 'pipe',
  });
  return {
    child,
    port,
    output,
    stop: () => (child.exitCode !== null || child.signalCode !== null ? child.exitCode : stopChild(child)),
    async kill() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      child.kill('SIGKILL');
      await once(child, 'exit');
    },
  };
}

export const BATCH_SERVERS = ['varn_input_server', 'varn_proc_server', 'varn_out_server'];

// The web server, then the three batch servers, as the run command starts them. stop() ends
// them in the order of a batch's road and the web server last.
// `only` names the programs of each server's own environment.
export async function startStation(station, { env = {}, only = {} } = {}) {
  const startWeb = () => startProgram(station, { env: stationEnv(station, env) });
  const programs = { web: await startWeb(), startWeb };
  for (const program of BATCH_SERVERS) {
    programs[program] = await startBatchServer(station, program, { ...env, ...(only[program] || {}) });
  }
  programs.stop = async () => {
    for (const program of BATCH_SERVERS) if (programs[program]) await programs[program].stop();
    await programs.web.stop();
  };
  return programs;
}

// ---- What the site brings ----

// Runs the road's test-data program (programs/tests/varn_road_testdata) on the station.
export function roadData(station, ...args) {
  return execFileSync(buildPath('programs', 'varn_road_testdata'), args,
    { env: stationEnv(station, {}), encoding: 'utf8' }).trim();
}

// The starter jobs the repository keeps, which the run and install scripts give a new site.
export const STARTER_JOBS = fileURLToPath(new URL('../../starter/jobs', import.meta.url));

// The site's setup step of the run and install scripts (programs/varn_site_setup): the output
// components that ship with the core listed as installed on the machine, so that the output
// page offers them, and the jobs of `starter` put into the jobs folder. Without `starter` the
// road brings its own job: the setup gets an empty folder.
export function siteSetup(station, starter = null) {
  const folder = starter ?? path.join(station.folder, 'no-starter-jobs');
  mkdirSync(folder, { recursive: true });
  execFileSync(buildPath('programs', 'varn_site_setup'), [folder], { env: stationEnv(station, {}) });
}

// The hot-folder root of the station, as the station's system parameter names it.
export function inputRoot(station) {
  return station.query("SELECT value FROM qmv_params WHERE property = 'qmv_input_root'")[0][0];
}

// ---- The test run's servers ----

function fixtureFile(variable, name) {
  return readFileSync(path.join(process.env[variable], name), 'utf8').trim();
}

// The FTP fixture: its port, account, password and the folder its files land in.
export function ftpServer() {
  const file = (name) => fixtureFile('VARN_TEST_FTP_DIR', name);
  return { port: file('port'), user: file('user'), password: file('password'), root: file('root_path') };
}

export function imapPort() {
  return fixtureFile('VARN_TEST_IMAP_DIR', 'imap_port');
}

// A mail from Ana with the PDF file `pdf` attached, in MIME.
export function mailWithPdf(subject, pdf) {
  const boundary = `road-${randomBytes(8).toString('hex')}`;
  const content = readFileSync(pdf).toString('base64').replace(/.{1,76}/g, '$&\r\n');
  return [
    'From: Ana Remitente <ana@example.org>',
    'To: Entrada <entrada@example.org>',
    `Subject: ${subject}`,
    `Message-ID: <${boundary}@example.org>`,
    'MIME-Version: 1.0',
    `Content-Type: multipart/mixed; boundary="${boundary}"`,
    '',
    `--${boundary}`,
    'Content-Type: text/plain; charset=utf-8',
    '',
    'Buenos dias, adjunto la factura.',
    `--${boundary}`,
    `Content-Type: application/pdf; name="${path.basename(pdf)}"`,
    `Content-Disposition: attachment; filename="${path.basename(pdf)}"`,
    'Content-Transfer-Encoding: base64',
    '',
    content,
    `--${boundary}--`,
    '',
  ].join('\r\n');
}

// Puts the message into the INBOX of the mailbox user (password "secret") by IMAP APPEND,
// after emptying it.
export async function putMail(user, message) {
  const socket = net.connect(Number(imapPort()), '127.0.0.1');
  socket.setEncoding('utf8');
  let received = '';
  const waitFor = (pattern) => new Promise((resolve, reject) => {
    const look = () => {
      const match = pattern.exec(received);
      if (!match) return;
      socket.off('data', onData);
      received = received.slice(match.index + match[0].length);
      resolve(match);
    };
    const onData = (chunk) => {
      received += chunk;
      look();
    };
    socket.on('data', onData);
    socket.once('error', reject);
    look();
  });
  const command = async (tag, text) => {
    socket.write(`${tag} ${text}\r\n`);
    const [, status] = await waitFor(new RegExp(`^${tag} (OK|NO|BAD)[^\\r]*\\r\\n`, 'm'));
    if (status !== 'OK') throw new Error(`IMAP ${text.split(' ')[0]}: ${status}`);
  };
  await waitFor(/^\* OK[^\r]*\r\n/m);
  await command('a1', `LOGIN ${user} secret`);
  await command('a2', 'SELECT INBOX');
  await command('a3', 'STORE 1:* +FLAGS.SILENT (\\Deleted)').catch(() => {});
  await command('a4', 'EXPUNGE');
  const bytes = Buffer.byteLength(message);
  socket.write(`a5 APPEND INBOX {${bytes}}\r\n`);
  await waitFor(/^\+[^\r]*\r\n/m);
  socket.write(`${message}\r\n`);
  const [, status] = await waitFor(/^a5 (OK|NO|BAD)[^\r]*\r\n/m);
  if (status !== 'OK') throw new Error(`IMAP APPEND: ${status}`);
  socket.end('a6 LOGOUT\r\n');
}

// ---- Waiting on the station ----

// What `read` gives once `done` holds for it, looked at every 200 ms up to `seconds`; fails
// with `label` and the last value otherwise.
export async function eventually(read, done, label, seconds = 120) {
  const deadline = Date.now() + seconds * 1000;
  let value = read();
  while (!done(value)) {
    if (Date.now() > deadline) throw new Error(`${label}: still ${JSON.stringify(value)}`);
    await new Promise((resolve) => setTimeout(resolve, 200));
    value = read();
  }
  return value;
}

// The station's batches of the job: name, state, documents and pages, by name.
export function batchesOf(station, jobId) {
  return station.query('SELECT batch_name, status, batch_documents, batch_images FROM qmv_batches_status ' +
    `WHERE id_job = '${jobId}' ORDER BY batch_name`);
}

export function documentStates(station, batch) {
  return station.query('SELECT d.doc_status FROM qmv_doc_status d JOIN qmv_batches_status b ON b.id_batch = d.id_batch ' +
    `WHERE b.batch_name = '${batch}' ORDER BY d.docpos`).map((row) => row[0]);
}

// ---- The administrator in the job list ----

// A Spanish page of the web server signed in as the administrator at `screen`.
export async function openAsAdmin(run, screen, ready, { locale = 'es-ES', viewport = { width: 1280, height: 720 } } = {}) {
  const context = await run.browser.newContext({ locale, viewport });
  const page = await context.newPage();
  await page.goto(`${run.url}?_=${screen}`);
  await signIn(page, 'admin', ADMIN_PASSWORD);
  await named(page, ready).waitFor({ timeout: 30000 });
  return page;
}

function box(page, name) {
  return named(page, name).locator('input[type=checkbox]');
}

// Ticks the switch `name` of a job page unless it is ticked; waits until its parameter is
// stored.
async function tick(page, name, read) {
  const input = box(page, name);
  await input.scrollIntoViewIfNeeded();
  await assertVisible(input, name);
  if (!(await input.isChecked())) await input.click();
  await until(read, '1');
}

// Types into a field of a job page and leaves it, which stores it.
async function commit(page, name, text) {
  const field = named(page, name);
  await field.scrollIntoViewIfNeeded();
  await assertVisible(field, name);
  await field.fill(text);
  await field.press('Tab');
}

async function openGroup(page, name) {
  const group = named(page, name);
  if (await group.locator('.card-body').first().isVisible()) return;
  await group.locator('.webui-panel-toggle').click();
  await group.locator('.card-body').first().waitFor({ state: 'visible' });
}

// Links the job folder `job` through the link dialog of the job list.
export async function linkJob(page, job) {
  await assertVisible(named(page, 'link_job_button'), 'the link button');
  await named(page, 'link_job_button').click();
  const dialog = dialogWithTitle(page, 'Vincular trabajo a Varnex Web');
  await dialog.waitFor();
  const local = named(page, 'jobs_local_table');
  await assertVisible(node(local, job).locator('[data-c="0"]'), 'the local job');
  await node(local, job).locator('[data-c="0"]').click();
  await node(local, job).and(page.locator('.table-active')).waitFor();
  await page.keyboard.press('Enter');
  await dialog.waitFor({ state: 'detached' });
  await node(tree(page), job).waitFor();
  await expand(page, job);
}

// The roles of the job's users page that the road needs of its operator.
export const ROLES = ['Operadores de entrada de datos y corrección(Activo)', 'Usuarios que pueden crear lotes'];

// The roles of the classification stages, once the job's flow has them.
export const CLASSIFICATION_ROLES = ['Usuarios pre-clasificación(Activo)', 'Usuarios pos-clasificación(Activo)'];

// The users page: the user dragged onto each of the roles; waits until `count()` of the user's
// roles are stored.
export async function grantRoles(page, job, user, roles, count) {
  await choose(page, job, 'Usuarios');
  const roleTree = named(page, 'job_user_roles_tree');
  const row = named(page, 'jobcfg_users_table').locator('[data-r]', { has: page.locator(`[data-c="0"]:text-is("${user}")`) })
    .locator('[data-c="0"]');
  for (const [at, role] of roles.entries()) {
    const target = node(roleTree, role).locator('[data-c="0"]');
    await assertVisible(row, `the user ${user}`);
    await assertVisible(target, `the role ${role}`);
    await row.click();
    await drag(page, row, target);
    await until(count, at + 1);
  }
}

// The flow page: each switch of `keys` ticked, stored in the job's parameters (`params()`).
export async function configureFlow(page, job, keys, params) {
  await choose(page, job, 'Flujo trabajo');
  for (const key of keys) await tick(page, key, () => params()[key]);
  await saveScreenshot(page, 'road-flow');
}

// The input page: the hot folder's base folder watched at once, and, with `mailbox`, an IMAP
// account of that Dovecot mailbox checked every second. Resolves to the base folder the page
// shows.
export async function configureInput(page, job, params, mailbox) {
  await choose(page, job, 'Entrada');
  await openGroup(page, 'hotfolder_group');
  await tick(page, 'hotfolder_activate', () => params().hotfolder_activate);
  await tick(page, 'hotfolder_basedir', () => params().hotfolder_basedir);
  await commit(page, 'hotfolder_opt_deadtime', '0');
  await until(() => params().hotfolder_opt_deadtime, '0');
  await saveScreenshot(page, 'road-input-hotfolder');
  const shown = (await named(page, 'hotfolder_basedir').textContent()).trim().replace(/^[^:]*: /, '');
  if (!mailbox) return shown;

  await openGroup(page, 'imap_group');
  await named(page, 'imap_add').scrollIntoViewIfNeeded();
  await assertVisible(named(page, 'imap_add'), 'the add-account button');
  await named(page, 'imap_add').click();
  const dialog = dialogWithTitle(page, 'Añadir cuenta IMAP4');
  await dialog.waitFor();
  const field = (name) => dialog.locator(`[data-name="${name}"]`).locator('xpath=self::input|.//input').first();
  const values = { imap_name: 'Buzón entrada', imap_server: '127.0.0.1', imap_port: imapPort(), imap_user: mailbox,
    imap_password: 'secret', imap_interval: '1' };
  for (const [name, value] of Object.entries(values)) await field(name).fill(value);
  await saveScreenshot(page, 'road-input-mail');
  await named(page, 'imap_save').click();
  await dialog.waitFor({ state: 'detached' });
  await named(page, 'imap_accounts').getByText('Buzón entrada').waitFor();
  return shown;
}

// The processing options: full-page OCR, type detection and field reading, documents of no
// known type to the operators.
export async function configureProcessing(page, job, member) {
  await choose(page, job, 'Opciones de proceso');
  for (const step of ['OCR', 'TYPEDETECT', 'FIELDREAD']) {
    const input = box(page, `step_${step}`);
    await input.scrollIntoViewIfNeeded();
    await assertVisible(input, step);
    if (!(await input.isChecked())) await input.click();
    await until(() => member('processing_steps').split(';').includes(step), true);
  }
  // Documents of no known type go to the operators.
  const toOperators = box(page, 'job_set_tomanualindex_after_typedetect');
  await toOperators.scrollIntoViewIfNeeded();
  await assertVisible(toOperators, 'the manual-index switch');
  if (!(await toOperators.isChecked())) await toOperators.click();
  await until(() => member('job_set_tomanualindex_after_typedetect'), '1');
  await saveScreenshot(page, 'road-processing');
}

// The fields page lists the job's index fields.
export async function fieldsShown(page, job) {
  await choose(page, job, 'Campos');
  const table = named(page, 'jobcfg_fields_table');
  await assertVisible(table, 'the fields table');
  return table.locator('tr').evaluateAll((rows) => rows.slice(1).map((row) => row.children[0].textContent));
}

// The output page with `batch` picked: the FTP module linked below the batch's documents and
// set to the fixture's server, into `folder`/<batch name>, each page as "pagina".
export async function configureOutput(page, job, batch, ftp, folder) {
  await choose(page, job, 'Opciones de salida');
  await named(page, 'output_batch').selectOption(batch);
  const chain = named(page, 'output_tree');
  const root = chain.locator('.webui-tree-node').first();
  await root.waitFor();
  await root.locator('[data-c="0"]').click({ force: true });
  await root.and(page.locator('.table-active')).waitFor();
  await named(page, 'module_link').click();
  const link = dialogWithTitle(page, 'Link module');
  await link.waitFor();
  const row = named(page, 'link_table').locator('tr', { hasText: 'Servidor FTP' });
  await assertVisible(row, 'the FTP module row');
  await row.locator('td').first().click();
  await link.waitFor({ state: 'detached' });
  // The link is named after its parent and the module.
  const linked = chain.locator('.webui-tree-node [data-c="0"]', { hasText: 'Servidor FTP' });
  await assertVisible(linked, 'the linked FTP module');
  const dialog = await configure(page, (await linked.textContent()).trim(), 'Configuración salida FTP');
  const values = { host: '127.0.0.1', port: ftp.port, username: ftp.user, password: ftp.password,
    Dir: `${folder}/%batch_name%`, File: 'pagina' };
  for (const [name, value] of Object.entries(values)) await named(dialog, name).fill(value);
  await saveScreenshot(page, 'road-output-ftp');
  await named(dialog, 'ftp_ok').click();
  await dialog.waitFor({ state: 'detached' });
}
