// Shared by the account page tests: an SMTP sink of the test's own (the fixture's scripts on
// a folder of this run), the station file that points varn_qmv at it, and the mails it got.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { useProgram } from './qmv-helpers.mjs';

const fixtures = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'fixtures');

export function startSmtpSink(folder) {
  const state = path.join(folder, 'smtp');
  execFileSync('bash', [path.join(fixtures, 'smtp-sink-start.sh'), state]);
  return {
    port: Number(readFileSync(path.join(state, 'port'), 'utf8').trim()),
    maildir: path.join(state, 'maildir', 'new'),
    stop() {
      execFileSync('bash', [path.join(fixtures, 'smtp-sink-stop.sh'), state]);
    },
  };
}

// varn_station.xml in the program's data folder: the SQLite database the helpers read and
// the sink as mail server.
export function writeStation(data, smtpPort) {
  const folder = data.env.VARN_DATA_DIR;
  mkdirSync(folder, { recursive: true });
  writeFileSync(
    path.join(folder, 'varn_station.xml'),
    `<station id="test" name="test">
  <database engine="sqlite" path="varn.db"/>
  <mail host="127.0.0.1" port="${smtpPort}" sender="capture@example.test" sender_name="Varnex"/>
</station>
`,
  );
}

// varn_qmv mailing to a sink of its own, and a browser, for the tests of a file; `setUp`
// runs once all are started. The context holds server, browser and sink.
export function useMailingProgram(test, data, setUp) {
  return useProgram(test, data, {
    prepare: (context) => {
      context.sink = startSmtpSink(data.folder);
      writeStation(data, context.sink.port);
    },
    setUp,
    tearDown: (context) => {
      if (context.sink) context.sink.stop();
    },
  });
}

// The decoded messages (to, subject, text) the sink holds, oldest first.
export function mails(sink) {
  if (!existsSync(sink.maildir)) return [];
  const files = readdirSync(sink.maildir).map((name) => path.join(sink.maildir, name)).sort();
  const script = `import email, email.policy, json, sys
out = []
for name in sys.argv[1:]:
    with open(name, 'rb') as f:
        m = email.message_from_binary_file(f, policy=email.policy.default)
    out.append({'to': str(m['To']), 'subject': str(m['Subject']), 'text': m.get_body(('plain',)).get_content()})
print(json.dumps(out))`;
  return JSON.parse(execFileSync('/usr/bin/python3', ['-c', script, ...files], { encoding: 'utf8' }));
}

// Waits until the sink holds `count` messages and returns them.
export async function waitForMails(sink, count, milliseconds = 10000) {
  const until = Date.now() + milliseconds;
  for (;;) {
    const found = mails(sink);
    if (found.length >= count) return found;
    if (Date.now() > until) throw new Error(`the sink holds ${found.length} messages, not ${count}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// The one-time link of a mail's text.
export function actionLink(text) {
  const match = /(\S+\?acc=\S+)/.exec(text);
  if (!match) throw new Error('no action link in: ' + text);
  return match[1];
}

// Clicks the button of the message box that shows `text`.
export async function answerMessageBox(page, text, button = 'Ok') {
  const box = page.locator('.webui-dialog .modal-content:visible').filter({ hasText: text });
  await box.waitFor();
  await box.getByRole('button', { name: button }).click();
}

export { widget as byName } from './helpers.mjs';

// Waits for the message line to show `text`, and returns it.
export async function info(page, text) {
  await page.waitForFunction(
    (wanted) => document.querySelector('[data-name="info"]')?.textContent.trim() === wanted,
    text,
    { timeout: 20000 },
  );
  return text;
}
