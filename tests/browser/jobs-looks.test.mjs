// Every page of a job, as the job list shows it at 1280×720 and 1920×1080: no text cut in the
// tree or the page, every column header and button in reach inside its own pane.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { widget as named } from './helpers.mjs';
import { ADMIN_PASSWORD, makeDataFolder, query, testData, useProgram } from './qmv-helpers.mjs';
import { PAGE_ITEMS, choose, expand, openJobs } from './jobs-helpers.mjs';
import { doctypesData } from './doctypes-helpers.mjs';
import { checkLooks } from './screen-looks.mjs';

const data = makeDataFolder();
const run = useProgram(test, data, {
  env: { VARN_ADMIN_PASSWORD: ADMIN_PASSWORD },
  setUp: () => {
    const job = doctypesData(data, 'keys', 'Claves').split('@')[1];
    query(data, "INSERT INTO qmv_user_activity (logdate, id_usr, activity, Description, to_obj_id, to_obj_type, code, seconds) " +
      `VALUES (CURRENT_TIMESTAMP, '1', 'JobSettingsChanged', 'Cambio de ejemplo', '${job}', 'job', 1, 2.5)`);
    testData(data, 'job', 'Vacio', 'Un trabajo sin nada', 'linked');
  },
});

test('each page of a job reads whole at both window sizes', async () => {
  const page = await openJobs(run);
  await expand(page, 'Claves');
  const failures = [];
  for (const item of PAGE_ITEMS) {
    await choose(page, 'Claves', item);
    try {
      await checkLooks(page, `jobs-looks-${item.replace(/\W+/g, '_')}`);
    } catch (error) {
      failures.push(error.message);
    }
  }
  if (failures.length) throw new Error(failures.join('\n'));
  await page.context().close();
});

test('the 50-pixel page-count box of the input page shows its four digits whole', async () => {
  const page = await openJobs(run);
  await expand(page, 'Claves');
  await choose(page, 'Claves', 'Entrada');
  const box = named(page, 'split_num_pages');
  for (const text of ['9999', 'abc']) {
    await box.fill(text);
    const { scroll, client } = await box.evaluate((input) => ({ scroll: input.scrollWidth, client: input.clientWidth }));
    assert.ok(scroll <= client, `"${text}" needs ${scroll} px of the box's ${client} px`);
  }
  await page.context().close();
});

test('the mail rules dialog of the input page shows its placeholders whole and fits the window', async () => {
  const page = await openJobs(run);
  await expand(page, 'Claves');
  await choose(page, 'Claves', 'Entrada');
  await named(page, 'imap_group').locator('.webui-panel-toggle').click();
  await named(page, 'imap_rules').click();
  const dialog = named(page, 'mailrules_dialog').locator('.modal-content').first();
  await dialog.waitFor();
  await named(page, 'mailrules_senderregexp').fill('proveedores@example.com');
  await named(page, 'mailrules_add').click();
  await dialog.getByText('proveedores@example.com', { exact: true }).first().waitFor();
  await checkLooks(page, 'jobs-looks-mail-rules', { root: dialog, dialogs: [dialog] });
  await page.context().close();
});

test('the viewer of a type without a sample page shows no empty canvas', async () => {
  const page = await openJobs(run);
  await expand(page, 'Claves');
  await choose(page, 'Claves', 'Tipos de documento');
  await named(page, 'doctypes_table').locator('button[title="Ver"]').first().click();
  const viewer = named(page, 'doctype_viewer').locator('.modal-content').first();
  await viewer.waitFor();
  assert.equal(await viewer.locator('[data-name="qmk_imagew_canvas"]').count(), 0);
  await checkLooks(page, 'jobs-looks-type-viewer', { root: viewer, dialogs: [viewer] });
  await named(page, 'doctype_viewer_close').click();
  await viewer.waitFor({ state: 'detached' });
  await page.context().close();
});
