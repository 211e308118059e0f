// The trigger dialogs on the panels test server (fixture batch "Claves\MK001", its first
// document of type "Factura A"): the properties dialog of a trigger of the page (its pages,
// the rename and its question, the horizontal reference line, deleting another type's trigger
// with the engine at version 2) and the anchor dialog in its three situations (the proposed
// page, the link to the field, the forced type with and without active master keys). The
// screen lists what was stored after each run ("trigger_stored").
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WINDOW_SIZES, assertVisible, saveScreenshot, signInAs, useTestServer, widget } from './helpers.mjs';
import { startSessionTestServer } from './test-server.mjs';

const context = useTestServer(test, () => startSessionTestServer(['webserver', 'panels', 'panels_test_server'], {
  prefix: 'varn-panels-triggers-',
  name: 'panels test server',
  timeout: 15000,
  extraEnv: { LC_ALL: 'C' },
}));

let session;

// The tests run in order on one signed-in page (each goes on from what the one before stored).
async function signedIn() {
  if (!session) session = await signInAs(context, 'ana', (page) => widget(page, 'open_trigger_a'));
  return session;
}

async function setInputs({ engine, page: shown, pages, masterKeys }) {
  const { page } = await signedIn();
  if (engine !== undefined) await widget(page, 'trigger_engine').fill(String(engine));
  if (shown !== undefined) await widget(page, 'trigger_page').fill(String(shown));
  if (pages !== undefined) await widget(page, 'trigger_pages').fill(String(pages));
  if (masterKeys !== undefined) await widget(page, 'trigger_masterkeys').locator('input').setChecked(masterKeys);
}

async function openProperties(which = 'a') {
  const { page } = await signedIn();
  await widget(page, `open_trigger_${which}`).click();
  const dialog = widget(page, 'trigger_props').locator('.modal-content').first();
  await dialog.waitFor();
  return dialog;
}

// What the screen lists once the dialog has gone.
async function stored(dialog) {
  await dialog.waitFor({ state: 'hidden' });
  return widget(session.page, 'trigger_stored').textContent();
}

function messageBox(text) {
  return session.page.locator('.webui-dialog .modal-content:visible').filter({ hasText: text });
}

test('the properties dialog shows the trigger; "Actual" stores minus the page on screen', async () => {
  await setInputs({ engine: 1, page: 3 });
  const dialog = await openProperties();
  assert.match(await dialog.textContent(), /Trigger properties/);
  for (const text of ['Properties', 'Linked objects', 'Name', 'Run on page', 'Search area', 'Trigger conditions',
    'Fuzziness level', 'OnTextExist', 'OnRegExpExist', 'Match the start of words only', 'Trigger action'])
    assert.match(await dialog.textContent(), new RegExp(text));
  assert.equal(await widget(session.page, 'trigger_fuzziness_value').textContent(), '1');
  assert.match(await widget(session.page, 'trigger_fuzziness').getAttribute('title'), /tolerance to OCR errors/);
  const actions = await widget(session.page, 'trigger_action').locator('option').allTextContents();
  assert.equal(actions.length, 14);
  assert.deepEqual(await widget(session.page, 'trigger_area').locator('option').allTextContents(),
    ['Selected area', 'Near the word', 'Wide area around the word', 'Whole page column', 'Whole page']);
  for (const size of WINDOW_SIZES) {
    await session.page.setViewportSize(size);
    for (const name of ['trigger_name', 'trigger_showonpage', 'trigger_fuzziness', 'trigger_textexist', 'trigger_action',
      'trigger_apply', 'trigger_delete', 'trigger_close']) {
      await widget(session.page, name).scrollIntoViewIfNeeded();
      await assertVisible(widget(session.page, name), `${name} at ${size.width}x${size.height}`);
    }
    await saveScreenshot(session.page, 'trigger-properties');
  }
  // The linked objects page has its header row only.
  await dialog.getByText('Linked objects', { exact: true }).click();
  const table = widget(session.page, 'trigger_linked_page').locator('table');
  await table.waitFor();
  assert.deepEqual(await table.locator('th').allTextContents(), ['Object', 'Type', 'Actions']);
  assert.equal(await table.locator('tr').count(), 1);
  await dialog.getByText('Properties', { exact: true }).click();
  // The page's words are offered while typing, entities decoded.
  await widget(session.page, 'trigger_textexist').fill('');
  await widget(session.page, 'trigger_textexist').pressSequentially('Tot');
  const suggestions = session.page.locator('.webui-suggest .webui-suggest-row');
  await suggestions.first().waitFor();
  assert.deepEqual(await suggestions.allTextContents(), ['Total&IVA']);
  await widget(session.page, 'trigger_textexist').press('Escape');
  await widget(session.page, 'trigger_textexist').fill('FACTURA');
  await widget(session.page, 'trigger_showonpage').selectOption({ label: 'Actual' });
  await widget(session.page, 'trigger_wordstart').locator('input').check();
  await widget(session.page, 'trigger_apply').click();
  assert.match(await stored(dialog), /^applied job:CABECERA_A\|-3\|2\|nothing\|1\|true\|FACTURA\|false;/);

  await setInputs({ page: 5 });
  const again = await openProperties();
  assert.equal(await widget(session.page, 'trigger_showonpage').evaluate((select) =>
    select.options[select.selectedIndex].text), 'Actual');
  assert.equal(await widget(session.page, 'trigger_wordstart').locator('input').isChecked(), true);
  await widget(session.page, 'trigger_apply').click();
  assert.match(await stored(again), /job:CABECERA_A\|-5\|2\|nothing\|1\|true\|/);
});

test('the horizontal reference line runs on every page, whatever page was chosen', async () => {
  const dialog = await openProperties();
  await widget(session.page, 'trigger_showonpage').selectOption({ label: 'Primera' });
  await widget(session.page, 'trigger_action').selectOption({ label: 'Create a horizontal reference line' });
  await widget(session.page, 'trigger_apply').click();
  assert.match(await stored(dialog), /job:CABECERA_A\|99999\|2\|hrefline\|/);
});

test('a rename asks first: No keeps everything, Yes renames the trigger and the zones that link it', async () => {
  let dialog = await openProperties();
  await widget(session.page, 'trigger_name').fill('');
  await widget(session.page, 'trigger_apply').click();
  await messageBox('The name cannot be empty').getByRole('button', { name: 'Ok' }).click();
  await widget(session.page, 'trigger_name').fill('CABECERA_NUEVA');
  await widget(session.page, 'trigger_showonpage').selectOption({ label: 'Todas' });
  await widget(session.page, 'trigger_apply').click();
  await messageBox('You are renaming the trigger').getByRole('button', { name: 'No', exact: true }).click();
  await dialog.waitFor();
  await widget(session.page, 'trigger_close').click();
  assert.match(await stored(dialog), /^closed job:CABECERA_A\|99999\|2\|hrefline\|.* zone:CABECERA_A /);

  dialog = await openProperties();
  await widget(session.page, 'trigger_name').fill('CABECERA_NUEVA');
  await widget(session.page, 'trigger_apply').click();
  await messageBox('You are renaming the trigger').getByRole('button', { name: 'Yes', exact: true }).click();
  assert.match(await stored(dialog), /^applied job:CABECERA_NUEVA\|.* zone:CABECERA_NUEVA /);
});

test('with the engine at version 2, deleting another type\'s trigger removes nothing and closes', async () => {
  await setInputs({ engine: 2 });
  const dialog = await openProperties('b');
  await widget(session.page, 'trigger_delete').click();
  await messageBox('Are you sure?').getByRole('button', { name: 'Cancel' }).click();
  await dialog.waitFor();
  await widget(session.page, 'trigger_delete').click();
  await messageBox('Are you sure?').getByRole('button', { name: 'Yes', exact: true }).click();
  const text = await stored(dialog);
  assert.match(text, /^applied /);
  assert.match(text, /typeB:CABECERA_B\|/);
});

async function openAnchor(situation) {
  await signedIn();
  await widget(session.page, `open_anchor_${situation}`).click();
  const dialog = widget(session.page, 'create_anchor_trigger').locator('.modal-content').first();
  await dialog.waitFor();
  return dialog;
}

test('the anchor dialog proposes the page on screen, and links its trigger to the field', async () => {
  // The page labels are not translated (the zones' page choice shares them).
  const cases = [[1, 1, 'Primera'], [5, 5, 'Última'], [2, 5, 'Actual']];
  for (const [shown, pages, proposed] of cases) {
    await setInputs({ engine: 2, page: shown, pages });
    const dialog = await openAnchor(1);
    assert.match(await dialog.textContent(), /Añadir anclaje al campo: Importe/);
    assert.equal(await widget(session.page, 'trigger_showonpage').evaluate((select) =>
      select.options[select.selectedIndex].text), proposed, `page ${shown} of ${pages}`);
    assert.deepEqual(await widget(session.page, 'trigger_area').locator('option').allTextContents(),
      ['Near the word', 'Wide area around the word', 'Whole page column', 'Whole page']);
    assert.equal(await widget(session.page, 'trigger_textexist').inputValue(), 'TOTAL');
    assert.equal(await widget(session.page, 'trigger_regexpexist').inputValue(), '');
    if (proposed !== 'Actual') {
      await widget(session.page, 'anchor_cancel').click();
      assert.match(await stored(dialog), /^closed /);
      continue;
    }
    for (const size of WINDOW_SIZES) {
      await session.page.setViewportSize(size);
      for (const name of ['trigger_name', 'trigger_showonpage', 'trigger_area', 'trigger_fuzziness', 'anchor_create',
        'anchor_cancel']) {
        await widget(session.page, name).scrollIntoViewIfNeeded();
        await assertVisible(widget(session.page, name), `${name} at ${size.width}x${size.height}`);
      }
      await saveScreenshot(session.page, 'anchor-trigger');
    }
    await widget(session.page, 'anchor_create').click();
    const text = await stored(dialog);
    assert.match(text, /^created TOTAL /);
    assert.match(text, /typeA:.*TOTAL\|-2\|2\|createfieldposlink\|1\|false\|TOTAL\|false;/);
    assert.match(text, / zone:CABECERA_NUEVA\|TOTAL /);
  }
});

test('a new type forced by the trigger: registered and given to the document only with master keys', async () => {
  await setInputs({ engine: 2, page: 1, pages: 1, masterKeys: false });
  let dialog = await openAnchor(0);
  assert.match(await dialog.textContent(), /Crear un nuevo tipo cuando exista el texto: TOTAL/);
  await widget(session.page, 'anchor_create').click();
  let text = await stored(dialog);
  assert.match(text, /^created TOTAL_2 /);
  // The job's types in the order of their ids, which are new each run: anywhere in the list.
  assert.match(text, /types:(?:[^;]*;)*Factura A TOTAL_2;/);
  assert.match(text, /doc:Factura A\|3$/);
  assert.match(text, /TOTAL_2\|0\|2\|createfieldposlink\|1\|false\|TOTAL\|false;/);

  await setInputs({ masterKeys: true });
  dialog = await openAnchor(0);
  await widget(session.page, 'anchor_create').click();
  text = await stored(dialog);
  assert.match(text, /^created TOTAL_3 /);
  assert.match(text, /doc:Factura A TOTAL_3\|3$/);
  assert.match(text, /TOTAL_3\|0\|2\|createfieldposlink\|1\|false\|TOTAL\|true;/);
});
