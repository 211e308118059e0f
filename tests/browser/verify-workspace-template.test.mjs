// Template configuration on the fixture job "Plantillas" (programs/tests/varn_verify_testdata.cpp):
// a zone drawn and saved by the workspace itself counts as a changed document type, so going
// home asks whether the batch goes back to processing, and "Yes" sends every document there.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { saveScreenshot } from './helpers.mjs';
import { query } from './qmv-helpers.mjs';
import { answerBox, drag, named, openBatch, until, useWorkspaceServer } from './verify-workspace-helpers.mjs';

const context = useWorkspaceServer(test, '--templates', 'eva', 'Eva-pass-1', 'editor');
const { data } = context;

// The job's type definitions that give "Importe" a zone.
function typesWithZone() {
  const folder = path.join(data.env.VARN_DATA_DIR, 'jobs', 'Plantillas', 'doctypes');
  return readdirSync(folder).filter((name) => name.endsWith('.xml'))
    .filter((name) => /<field datafield="Importe"[^>]*has_zone="1"/.test(readFileSync(path.join(folder, name), 'utf8')))
    .length;
}

function documentStates() {
  return query(data, `SELECT d.doc_status FROM qmv_doc_status d JOIN qmv_batches_status b ON b.id_batch = d.id_batch
    WHERE b.batch_name = 'PL001' ORDER BY d.docpos`).map((row) => row[0]);
}

test('a zone drawn in template configuration asks the reprocess question on the way home', async () => {
  const page = await openBatch(context.browser, context.server, data, 'eva', context.key, { action: 'batch_configure' });
  try {
    await named(page, 'field_Importe').waitFor({ timeout: 30000 });
    assert.equal(typesWithZone(), 0);
    await named(page, 'field_Importe').click();
    await named(page, 'qmk_btn_mode_zones').click();
    await page.waitForFunction(() => document.querySelector('[data-name="qmk_btn_mode_zones"]')
      .classList.contains('btn-success'));
    await drag(page, [100, 60], [300, 160]);  // near the top: the page is fitted to its width
    assert.equal(await until(typesWithZone, 1), 1, 'the zone is saved with its type');

    await named(page, 'qmk_btn_home').click();
    const question = page.locator('.webui-dialog .modal-content:visible')
      .filter({ hasText: 'Document types modified 1, do you want to send the batch to reprocessing?' });
    await question.waitFor({ timeout: 30000 });
    await saveScreenshot(page, 'verify-template-leave');
    await answerBox(page, 'Document types modified 1', 'Yes');
    const states = await until(() => documentStates().every((state) => state === 'toreprocess'), true);
    assert.ok(states, documentStates().join());
  } finally {
    await page.context().close();
  }
});
