// Shared by the screen-family look tests: a screen (or a dialog) is whole at the job list's
// two window sizes when no text is cut, every table column header and every button can be
// reached (scrolled into sight inside its own table or pane, never by scrolling the page)
// and every dialog fits the window. Each check runs at both sizes and keeps a screenshot.
import { assertDialogFits, assertTextNotCut, assertVisible, saveScreenshot } from './helpers.mjs';

export const LOOK_SIZES = [{ width: 1280, height: 720 }, { width: 1920, height: 1080 }];

// Column headers of tables and table views, and buttons a person clicks.
const REACHABLE = 'th, .webui-tv-hcell, button, .btn';

// In the page: how far the page itself scrolls beyond the window (a screen that needs the
// page scrolled has pushed something out of reach of its own panes).
function pageOverflow() {
  const root = document.scrollingElement;
  return { x: root.scrollWidth - root.clientWidth, y: root.scrollHeight - root.clientHeight };
}

// Fails unless each shown column header and button under `root` can be brought into sight by
// scrolling the pane that holds it, and the page itself does not scroll.
export async function assertReachable(page, root, label) {
  const overflow = await page.evaluate(pageOverflow);
  if (overflow.x > 1 || overflow.y > 1) {
    throw new Error(`${label}: the page itself scrolls by ${overflow.x}x${overflow.y} px`);
  }
  const items = root.locator(REACHABLE).filter({ visible: true });
  for (let i = 0; i < (await items.count()); i += 1) {
    const item = items.nth(i);
    const text = ((await item.innerText()).trim() || (await item.getAttribute('title')) || '').slice(0, 40);
    await item.evaluate((element) => element.scrollIntoView({ block: 'nearest', inline: 'nearest' }));
    await assertVisible(item, `${label}: "${text}"`);
  }
  await page.evaluate(() => window.scrollTo(0, 0));
}

// At each size: a screenshot `name`, no text cut under `root` (the page's body by default),
// every header and button reachable, and each dialog of `dialogs` (locators) fitting.
export async function checkLooks(page, name, { root = page.locator('body'), dialogs = [] } = {}) {
  const kept = page.viewportSize();
  for (const size of LOOK_SIZES) {
    await page.setViewportSize(size);
    // A resize is laid out on the next frame.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    await saveScreenshot(page, name);
    const label = `${name} at ${size.width}x${size.height}`;
    await assertTextNotCut(root, label);
    await assertReachable(page, root, label);
    for (const dialog of dialogs) await assertDialogFits(page, dialog, label);
  }
  await page.setViewportSize(kept);
}

// For a test that looks at several screens and dialogs: each look runs, and `done()` fails
// at the end with every look that failed, so one cut text does not hide the next screen's.
// `dialog(name, dialog, close)` looks at a dialog (the root and the dialog checked) and, with
// `close` (a locator), closes it there and waits until it is gone.
export function collectLooks(page) {
  const failures = [];
  return {
    async check(name, options) {
      try {
        await checkLooks(page, name, options);
      } catch (error) {
        failures.push(error.message);
      }
    },
    async dialog(name, dialog, close) {
      await this.check(name, { root: dialog, dialogs: [dialog] });
      if (!close) return;
      await close.click();
      await dialog.waitFor({ state: 'detached' });
    },
    done() {
      if (failures.length) throw new Error(failures.join('\n'));
    },
  };
}
