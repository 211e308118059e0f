// The report builder as it reads at 1280×720 and 1920×1080 over a log of a few hundred
// records: no text cut (the dates of the table and of its totals whole), every column header
// and button in reach inside its own pane, and the table using the room the panels leave it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ADMIN_PASSWORD, makeDataFolder, query, testData, useProgram } from './qmv-helpers.mjs';
import { named, openScreen } from './users-admin-helpers.mjs';
import { LOOK_SIZES, checkLooks } from './screen-looks.mjs';

const data = makeDataFolder();
const J1 = 'AAAAAAAA-0000-4000-8000-000000000001';
const B1 = 'BBBBBBBB-0000-4000-8000-000000000001';

const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    const ana = testData(data, 'user', 'ana', 'ana-pass-1', 'operator');
    query(data, `INSERT INTO qmv_jobs (id_job, job_name) VALUES ('${J1}', 'Facturas de proveedores')`);
    query(data, `INSERT INTO qmv_batches_status (id_batch, id_job, batch_name) VALUES ('${B1}', '${J1}', 'Lote A')`);
    const rows = [];
    for (let i = 0; i < 300; i += 1) {
      rows.push(`('2025-06-${String(1 + (i % 28)).padStart(2, '0')} 08:${String(i % 60).padStart(2, '0')}:00', ` +
        `'${ana}', 'UserOpenBatch', 'Apertura del lote número ${i}', 1, 12.5, '${B1}', 'batch')`);
    }
    query(data, 'INSERT INTO qmv_user_activity (logdate, id_usr, activity, Description, code, seconds, to_obj_id, ' +
      `to_obj_type) VALUES ${rows.join(', ')}`);
  },
});

test('the report builder reads whole and its table fills the room the panels leave', async () => {
  const page = await openScreen(run, 'admin', ADMIN_PASSWORD, { path: '/reports2', ready: 'report_toolbar' });
  await named(page, 'report_status').filter({ hasText: 'Registros encontrados' }).waitFor({ timeout: 20000 });
  await named(page, 'report_table').locator('[data-r]').first().waitFor();
  await checkLooks(page, 'reports-looks-builder');
  for (const size of LOOK_SIZES) {
    await page.setViewportSize(size);
    const rows = await named(page, 'report_table').locator('[data-r]').filter({ visible: true }).evaluateAll((cells) => {
      const table = cells[0].closest('[data-name="report_table"]').getBoundingClientRect();
      return cells.filter((row) => { const box = row.getBoundingClientRect(); return box.top >= table.top && box.bottom <= table.bottom; }).length;
    });
    assert.ok(rows >= 10, `the table shows ${rows} whole rows at ${size.width}x${size.height}`);
  }
  await page.context().close();
});
