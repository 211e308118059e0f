// The workspace finds a type's own triggers when the operator changes the document's type, with
// the same finder as processing: fixture batch "Claves\MK001" (see
// programs/tests/varn_verify_testdata.cpp, "--typetriggers"), its first document of type
// "Factura A" on a page holding the word "PEDIDO"; "Factura B" owns the triggers "PEDIDO" and
// "NUNCA". After the master-key panel gives the document "Factura B", the trigger tree marks
// what its pages found and the page holds the finder's results (the workspace opened to
// configure the batch, where the document information shows the page's values).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WINDOW_SIZES, assertVisible, saveScreenshot } from './helpers.mjs';
import { named, triggerTreeRows, useWorkspaceServer, withOpenWorkspace } from './verify-workspace-helpers.mjs';

const workspace = useWorkspaceServer(test, '--typetriggers', 'ana', 'Ana-pass-1', 'editor');

// The trigger tree's rows once it holds `expected` rows.
async function treeRows(page, expected) {
  await named(page, 'qmk_btn_triggers').click();
  await named(page, 'qmk_trigger_tree').waitFor();
  await page.waitForFunction((count) => document.querySelectorAll('[data-name="qmk_trigger_tree"] .webui-tree-node')
    .length === count, expected);
  return triggerTreeRows(page);
}

// The values of the page and of its document whose names hold `filter`, as "name = value", from
// the document information.
async function pageValues(page, filter) {
  await named(page, 'qmk_btn_info').click();
  const box = named(page, 'sysview_dialog').locator('.modal-content').first();
  await box.waitFor();
  await box.locator('[data-name="sysview_filter"]').pressSequentially(filter);
  const rows = box.locator('[data-name="item_info_tree"] .webui-tree-node', { hasText: filter });
  await rows.first().waitFor();
  const values = (await rows.locator('[data-c="0"]').allTextContents()).map((text) => text.trim()).sort();
  await box.getByRole('button', { name: 'Close' }).click();
  await box.waitFor({ state: 'hidden' });
  return values;
}

test('a type given in the workspace has its triggers found on the document\'s pages', async () =>
  withOpenWorkspace(workspace.browser, workspace.server, workspace.data, 'ana', workspace.key, 'field_Proveedor',
    async (page) => {
    // "Factura A" owns no trigger: its group is empty; the job's own list holds those of "Factura B".
    assert.deepEqual(await treeRows(page, 6), [
      'Trigger engine v1 graph_fork2.png',
      'Factura A document_header.png',
      'Current page type document_text.png',
      'Global graph_fork2.png',
      'PEDIDO nav_right.png',
      'NUNCA nav_right.png',
    ]);

    await named(page, 'qmk_btn_document').click();
    await named(page, 'qmk_btn_master').click();
    await named(page, 'qmk_master_table').waitFor();
    await named(page, 'qmk_mk_change_1').click();
    await page.waitForFunction(() => document.querySelector('[data-name="qmk_master_table"] tr.success')
      ?.textContent.includes('Factura B'));

    assert.deepEqual(await treeRows(page, 8), [
      'Trigger engine v1 graph_fork2.png',
      'Factura B document_header.png',
      'PEDIDO nav_down_right.png',
      'NUNCA sign_warning.png',
      'Current page type document_text.png',
      'Global graph_fork2.png',
      'PEDIDO nav_right.png',
      'NUNCA nav_right.png',
    ]);
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      await assertVisible(named(page, 'qmk_trigger_tree'), `the tree at ${size.width}x${size.height}`);
      await saveScreenshot(page, 'type-triggers-tree');
    }
    // What the finder wrote: on the page found, its words' box and their top left corner in
    // millimetres at 200 dpi; on the document the page it was first found on; the other
    // trigger not found.
    assert.deepEqual(await pageValues(page, 'PEDIDO'), [
      'trigger_condition_PEDIDO = text:PEDIDO',
      'trigger_page_PEDIDO = 0',
      'trigger_rect_PEDIDO = 100,90,300,140',
      'trigger_stat_PEDIDO = 1',
      'trigger_tx_PEDIDO = 12.7000',
      'trigger_ty_PEDIDO = 11.4300',
    ]);
    assert.deepEqual(await pageValues(page, 'NUNCA'), ['trigger_stat_NUNCA = 0']);
  }, { action: 'batch_configure' }));
