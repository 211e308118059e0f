// The job's output page with the chain of a picked batch, as it reads at 1280×720 and
// 1920×1080: no text cut, every button in reach, and the chain's tree in the window without
// scrolling the page; a converter linked without a name reads as its kind.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, useProgram } from './qmv-helpers.mjs';
import { choose, expand, openJobs, outputTestData } from './jobs-helpers.mjs';
import { LOOK_SIZES, checkLooks } from './screen-looks.mjs';

const data = makeDataFolder();
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    outputTestData(data, 'register');
    outputTestData(data, 'job', 'Salida');
    outputTestData(data, 'batch', 'Salida', 'B20', '20', '0');
    outputTestData(data, 'namelessjob', 'Anonimo');
    outputTestData(data, 'batch', 'Anonimo', 'B21', '1', '0');
  },
});

test('the output page and its chain read whole', async () => {
  const page = await openJobs(run);
  await expand(page, 'Salida');
  await choose(page, 'Salida', 'Opciones de salida');
  await named(page, 'output_batch').selectOption('B20');
  const tree = named(page, 'output_tree');
  await tree.locator('.webui-tree-node').first().waitFor();
  await checkLooks(page, 'output-looks-chain');
  for (const size of LOOK_SIZES) {
    await page.setViewportSize(size);
    await tree.locator('.webui-tree-node').first().scrollIntoViewIfNeeded();
    const box = await tree.locator('.webui-tree-node').first().boundingBox();
    assert.ok(box && box.y + box.height <= size.height, `the chain's first row is in the window at ${size.width}x${size.height}`);
  }
  await page.context().close();
});

test('a converter linked without a name shows the name of its kind', async () => {
  const page = await openJobs(run);
  await expand(page, 'Anonimo');
  await choose(page, 'Anonimo', 'Opciones de salida');
  await named(page, 'output_batch').selectOption('B21');
  const rows = named(page, 'output_tree').locator('.webui-tree-node');
  await rows.nth(1).waitFor();
  assert.deepEqual((await rows.locator('[data-c="0"]').allTextContents()).map((text) => text.trim()),
    ['Documentos en el Lote B21', 'test_converter']);
  await checkLooks(page, 'output-looks-nameless');
  await page.context().close();
});
