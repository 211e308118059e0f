// The pre- and post-classification pages as the job list's page table builds them, on their
// test server: a fixed heading, a ticked box naming the stage whatever the job's flow says,
// and the explanation; unticking changes nothing, and the page built again shows it ticked.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { signInAs, useTestServer, widget } from './helpers.mjs';
import { checkSizes } from './jobs-helpers.mjs';
import { startSessionTestServer } from './test-server.mjs';

const context = useTestServer(test, () => startSessionTestServer(['webserver', 'jobcfg', 'stage_pages_test_server'], {
  prefix: 'varn-stage-pages-',
  name: 'stage pages test server',
  timeout: 20000,
}));

const PAGES = [
  ['pre', 'jobcfg_preclas', 'keyboard.png', 'Pre-Classification Options.', 'Activate pre-classification stage for this Job',
    'Pre-Classification is done manually by batch users after documents are added to the batch, and allows to sort, ' +
    'join, split, delete, or route pages and documents on the batch.'],
  ['post', 'jobcfg_postclas', 'index.png', 'Post-Classification Options.', 'Activate post-classification stage for this Job',
    'Post-Classification is done manually by batch users after documents are added to the batch, and allows to sort, ' +
    'join, split, delete, or route pages and documents on the batch.'],
];

for (const [button, name, icon, title, caption, explanation] of PAGES) {
  test(`the ${button}-classification page shows its stage ticked, and unticking it changes nothing`, async () => {
    const { page, close } = await signInAs(context, 'ana', (p) => widget(p, button), { locale: 'es-ES' });
    await widget(page, button).click();
    const content = widget(page, name);
    await content.waitFor();
    assert.equal((await content.locator('h4').textContent()).trim(), title);
    assert.match(await content.locator('h4 img').getAttribute('src'), new RegExp(`24x24/${icon.replace('.', '\\.')}$`));
    assert.equal((await widget(page, `${name}_stage`).textContent()).trim(), caption);
    assert.equal(await widget(page, `${name}_stage`).locator('input').isChecked(), true);
    assert.ok((await content.textContent()).includes(explanation));
    await checkSizes(page, `jobs-${button}-classification`, { page: widget(page, 'jobs_page_area') });
    await widget(page, `${name}_stage`).locator('input').uncheck();
    // Built again, the page shows the stage ticked.
    await widget(page, button).click();
    await widget(page, `${name}_stage`).locator('input:checked').waitFor();
    await close();
  });
}
