// What the browser tests of the output modules' settings dialogs share: a module's stored
// parameters read from job_config.xml, the files below a folder, the output page, opening a
// chain entry's settings, reading or closing the dialog's boxes, and a secret kept away from
// the job file, the trace, the console and the page.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { widget as named } from './helpers.mjs';
import { choose, dialogWithTitle, expand, node, openJobs } from './jobs-helpers.mjs';

// The parameters of the module (or converter) `name` of the list `list` ("outputs",
// "converters") in a job_config.xml text.
export function moduleParameters(configText, list, name) {
  const block = configText.match(new RegExp(`<${list}>([\\s\\S]*?)</${list}>`))[1];
  const module = [...block.matchAll(/<module [^>]*name="([^"]*)"[^>]*>([\s\S]*?)<\/module>/g)]
    .find((m) => m[1] === name);
  const text = module[2].replaceAll('&lt;', '<').replaceAll('&gt;', '>').replaceAll('&quot;', '"')
    .replaceAll('&amp;', '&');
  return Object.fromEntries([...text.matchAll(/<p n="([^"]*)">([^<]*)<\/p>|<p n="([^"]*)" \/>/g)]
    .map((m) => (m[1] ? [m[1], m[2]] : [m[3], ''])));
}

// Every file below a folder.
export function filesBelow(folder) {
  if (!existsSync(folder)) return [];
  return readdirSync(folder).flatMap((entry) => {
    const full = path.join(folder, entry);
    return statSync(full).isDirectory() ? filesBelow(full) : [full];
  });
}

// Selects the chain entry `text` and opens its settings dialog titled `title`.
export async function configure(page, text, title) {
  const tree = named(page, 'output_tree');
  await node(tree, text).locator('[data-c="0"]').click({ force: true });
  await node(tree, text).and(page.locator('.table-active')).waitFor();
  await named(page, 'module_cfg').click();
  const dialog = dialogWithTitle(page, title);
  await dialog.waitFor();
  return dialog;
}

export async function options(dialog, name) {
  return named(dialog, name).locator('option').allTextContents();
}

// The chosen entry's text; null when none is chosen.
export async function chosen(dialog, name) {
  return named(dialog, name).evaluate((select) => select.options[select.selectedIndex]?.text ?? null);
}

export async function closeWith(page, dialog, button) {
  await named(dialog, button).click();
  await dialog.waitFor({ state: 'detached' });
}

// The output page of the job with `batch` chosen.
export async function openOutput(run, job, batch) {
  const page = await openJobs(run);
  await expand(page, job);
  await choose(page, job, 'Opciones de salida');
  await named(page, 'output_batch').selectOption(batch);
  await named(page, 'output_tree').locator('.webui-tree-node').first().waitFor();
  return page;
}

// The secret is in none of the job file's text, the trace files, the program's console and the
// page.
export async function assertSecretNowhere(run, data, page, configText, secret) {
  assert.equal(configText.includes(secret), false, 'job_config.xml');
  for (const file of filesBelow(data.env.VARN_LOG_DIR))
    assert.equal(readFileSync(file, 'utf8').includes(secret), false, file);
  assert.equal(run.server.output().includes(secret), false, 'console');
  assert.equal((await page.content()).includes(secret), false, 'page');
}
