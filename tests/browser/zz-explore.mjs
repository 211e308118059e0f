import { makeDataFolder, startProgram, testData } from './qmv-helpers.mjs';
import { startBrowser } from './helpers.mjs';
import { named, verifyData } from './verify-workspace-helpers.mjs';
const data = makeDataFolder();
const server = await startProgram(data);
const browser = await startBrowser();
const key = verifyData(data, process.argv[2] || '--templates', 'ana', 'Ana-pass-1', 'editor');
const code = testData(data, 'acc', 'batch_index', 'ana', key);
const context = await browser.newContext({ locale: 'es-ES', viewport: { width: 1280, height: 720 } });
const page = await context.newPage();
await page.goto(server.url + '?acc=' + code);
await named(page, 'qmk_main_toolbar').waitFor({ timeout: 30000 });
await page.waitForTimeout(3000);
await page.screenshot({ path: '/tmp/sbx/ws.png' });
const texts = await page.evaluate(() => [...document.querySelectorAll('button, .btn, label, th, .webui-tv-hcell, [title]')].map(e => (e.innerText||'').trim() + ' | ' + (e.getAttribute('title')||'')).filter(t => t !== ' | '));
console.log(texts.join('\n'));
for (const b of (process.argv[3]||'qmk_btn_notes,qmk_btn_info,qmk_btn_document').split(',')) {
  try {
    await named(page, b).click({ timeout: 5000 });
    await page.waitForTimeout(2000);
    await page.screenshot({ path: `/tmp/sbx/${b}.png` });
    const dlg = await page.locator('.webui-dialog .modal-content:visible').allInnerTexts();
    console.log('=== ' + b + '\n' + dlg.join('\n---\n'));
    await page.keyboard.press('Escape');
    await page.waitForTimeout(800);
  } catch (e) { console.log('!! ' + b + ' ' + e.message.split('\n')[0]); }
}
await named(page, 'qmk_btn_home').click();
await browser.close(); await server.stop(); data.remove();
