// The document list as it reads at 1280×720 and 1920×1080: no text cut, every column header
// and button in reach inside its own pane, and the image viewer's room going to the table
// while the viewer is hidden (and coming back with it).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pick, widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, useProgram } from './qmv-helpers.mjs';
import * as dash from './dashboard-helpers.mjs';
import { PASSWORD } from './dashboard-helpers.mjs';
import { openScreen } from './users-admin-helpers.mjs';
import { LOOK_SIZES, checkLooks } from './screen-looks.mjs';

const data = makeDataFolder();
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    dash.dashboardData(data, 'users', PASSWORD);
    dash.dashboardData(data, 'doclist', '10', '2');
  },
});

// The part of the table pane's row (table, handle and viewer) that the table covers.
const tableShare = (page) => page.evaluate(() => {
  const table = document.querySelector('[data-name="docs_table"]').getBoundingClientRect();
  const row = document.querySelector('[data-name="docs_table"]').parentElement.parentElement.getBoundingClientRect();
  return table.width / row.width;
});

test('the document list reads whole, and a hidden viewer gives the table its room', async () => {
  const page = await openScreen(run, 'admin', ADMIN_PASSWORD, { path: '/DocumentsView', ready: 'docs_table' });
  if (!/Facturas/.test(await named(page, 'docs_job').textContent())) await pick(page, 'docs_job', 'Facturas');
  await named(page, 'docs_table').locator('[data-r="0"]').first().waitFor();
  await checkLooks(page, 'lists-looks-documents');
  await named(page, 'docs_show_viewer').click();
  await named(page, 'docs_viewer').waitFor({ state: 'hidden' });
  for (const size of LOOK_SIZES) {
    await page.setViewportSize(size);
    assert.ok(await tableShare(page) > 0.98, `the table fills the row at ${size.width}x${size.height}`);
  }
  await checkLooks(page, 'lists-looks-documents-no-viewer');
  await named(page, 'docs_show_viewer').click();
  await named(page, 'docs_viewer').waitFor();
  const share = await tableShare(page);
  assert.ok(share > 0.6 && share < 0.8, `the table is back at its 70 % (${share})`);
  await page.context().close();
});
