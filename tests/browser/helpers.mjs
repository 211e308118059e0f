// Shared by the browser tests: starts the kit's test server on a free port and a headless
// Debian chromium through playwright-core, and stops both again.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { requiredEnv, spawnListening, stopChild } from './test-server.mjs';

const CHROMIUM_ARGS = [
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

// Starts webui_test_server with port 0 and waits for the port it prints.
export async function startServer(extraArgs = []) {
  const args = ['--http-address=127.0.0.1', '--http-port=0', `--docroot=${requiredEnv('WEBUI_DOCROOT')}`, ...extraArgs];
  const { child, port } = await spawnListening(requiredEnv('WEBUI_TEST_SERVER'), args);
  return {
    url: `http://127.0.0.1:${port}/`,
    async stop() {
      await stopChild(child);
    },
  };
}

export async function startBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_ARGS,
  });
}

// The element of a widget by its object name.
export function widget(page, name) {
  return page.locator(`[data-name="${name}"]`);
}

// Opens the drop-down of the split button `button` (an object name); resolves to its menu.
export async function openMenu(page, button) {
  await widget(page, button).locator('.dropdown-toggle').first().click();
  const menu = page.locator('.dropdown-menu:visible').last();
  await menu.waitFor();
  return menu;
}

// Chooses the entry of that text in the drop-down of the split button `button`.
export async function pick(page, button, entry) {
  const menu = await openMenu(page, button);
  await menu.getByText(entry, { exact: true }).click();
}

// Server (from `start`) and browser started before the tests of a file, both stopped after them.
export function useTestServer(test, start) {
  const context = { server: null, browser: null };
  test.before(async () => {
    context.server = await start();
    context.browser = await startBrowser();
  });
  test.after(async () => {
    if (context.browser) await context.browser.close();
    if (context.server) await context.server.stop();
  });
  return context;
}

// The kit's test server and a browser for the tests of a file.
export function useServerAndBrowser(test) {
  return useTestServer(test, startServer);
}

// A new browser context (`options`) signed in as the user with password "<user>-pass"
// through the login form; resolves once the widget `ready` is shown. `options.timeout`, when
// given, is the context's default wait in milliseconds.
export async function signInAs(context, user, ready, options = {}) {
  const { timeout, ...contextOptions } = options;
  const browserContext = await context.browser.newContext({ locale: 'en-US', ...contextOptions });
  if (timeout) browserContext.setDefaultTimeout(timeout);
  const page = await browserContext.newPage();
  await page.goto(context.server.url);
  await widget(page, 'user').fill(user);
  await widget(page, 'password').fill(`${user}-pass`);
  await widget(page, 'submit-button').click();
  await ready(page).waitFor();
  return { page, close: () => browserContext.close() };
}

// ---- What a person sees ----

// The window sizes a screen is checked at.
export const WINDOW_SIZES = [
  { width: 1280, height: 720 },
  { width: 1400, height: 900 },
  { width: 1920, height: 1080 },
];

// Half a pixel either way is rounding, not overlap or clipping.
const TOLERANCE = 1;

// In the page: why the element is not visible to a person, or null when it is. Visible means
// its box has a size, lies inside the window or inside the area of its scrolling parent, and
// the element found at the centre of that box is the element or inside it.
function whyHidden(element, tolerance) {
  // Runs in the page, so the text stands here as it does in DETACHED.
  if (!element.isConnected) return 'was replaced while it was looked at';
  const box = element.getBoundingClientRect();
  if (box.width < 1 || box.height < 1) return `has no size (${box.width}x${box.height})`;
  let area = { left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight };
  for (let parent = element.parentElement; parent && parent !== document.body; parent = parent.parentElement) {
    const style = getComputedStyle(parent);
    const scrolls = /(auto|scroll)/.test(style.overflowX + style.overflowY);
    if (scrolls && (parent.scrollHeight > parent.clientHeight || parent.scrollWidth > parent.clientWidth)) {
      const outer = parent.getBoundingClientRect();
      area = {
        left: Math.max(area.left, outer.left),
        top: Math.max(area.top, outer.top),
        right: Math.min(area.right, outer.right),
        bottom: Math.min(area.bottom, outer.bottom),
      };
      break;
    }
  }
  const outside = box.left < area.left - tolerance || box.top < area.top - tolerance ||
    box.right > area.right + tolerance || box.bottom > area.bottom + tolerance;
  if (outside) {
    return `lies outside its area: box ${JSON.stringify(box.toJSON())}, area ${JSON.stringify(area)}`;
  }
  const x = (box.left + box.right) / 2;
  const y = (box.top + box.bottom) / 2;
  // A disabled button lets the pointer through (pointer-events: none), so the point under its
  // centre would name what lies behind it: it is looked at as the pointer would find it enabled.
  const through = getComputedStyle(element).pointerEvents === 'none';
  const kept = element.style.pointerEvents;
  if (through) element.style.pointerEvents = 'auto';
  const hit = document.elementFromPoint(x, y);
  if (through) element.style.pointerEvents = kept;
  if (!hit || !(hit === element || element.contains(hit))) {
    const name = hit ? `${hit.tagName} ${hit.getAttribute('data-name') || hit.id || hit.className}` : 'nothing';
    return `is covered at its centre by ${name}`;
  }
  return null;
}

// What `whyHidden` answers for an element that the page replaced after the locator found it.
const DETACHED = 'was replaced while it was looked at';

// Fails unless a person can see the element of `locator`; `label` names it in the message.
// The page may redraw a widget as a new element between finding it and looking at it: then
// the new element is looked at.
export async function assertVisible(locator, label) {
  let reason = DETACHED;
  for (let attempt = 0; attempt < 5 && reason === DETACHED; ++attempt) {
    await locator.waitFor();
    reason = await locator.evaluate(whyHidden, TOLERANCE);
  }
  if (reason) throw new Error(`${label} ${reason}`);
}

// Drags the element of `locator` by (dx, dy) pixels with the mouse, as a person moves a
// boundary or a handle: pressed at its centre, moved in a few steps, released.
export async function dragBy(page, locator, dx, dy) {
  const box = await locator.boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx, y + dy, { steps: 4 });
  await page.mouse.up();
}

function overlap(a, b) {
  const width = Math.min(a.right, b.right) - Math.max(a.left, b.left);
  const height = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
  return width > TOLERANCE && height > TOLERANCE;
}

// The part of the window that the boxes cover, sampled on a grid of 10-pixel cells.
function coverage(boxes, width, height) {
  let covered = 0;
  let cells = 0;
  for (let y = 5; y < height; y += 10) {
    for (let x = 5; x < width; x += 10) {
      cells += 1;
      if (boxes.some((box) => x >= box.left && x < box.right && y >= box.top && y < box.bottom)) covered += 1;
    }
  }
  return covered / cells;
}

// The regions of one screen, { label: locator }: each visible, no two overlapping, and, unless
// `fill` is false, together covering the window (`minCoverage` of it; the rest is spacing).
export async function assertScreen(page, regions, { fill = true, minCoverage = 0.9 } = {}) {
  const boxes = {};
  for (const [label, locator] of Object.entries(regions)) {
    await assertVisible(locator, label);
    boxes[label] = await locator.evaluate((element) => element.getBoundingClientRect().toJSON());
  }
  const labels = Object.keys(boxes);
  for (let i = 0; i < labels.length; i += 1) {
    for (let j = i + 1; j < labels.length; j += 1) {
      if (overlap(boxes[labels[i]], boxes[labels[j]])) {
        throw new Error(`${labels[i]} ${JSON.stringify(boxes[labels[i]])} overlaps ${labels[j]} ` +
          JSON.stringify(boxes[labels[j]]));
      }
    }
  }
  if (!fill) return;
  const { width, height } = page.viewportSize();
  const share = coverage(Object.values(boxes), width, height);
  if (share < minCoverage) {
    throw new Error(`the regions cover ${(share * 100).toFixed(1)}% of the ${width}x${height} window: ` +
      JSON.stringify(boxes));
  }
}

// Every entry of the open menu `menu` (a locator) is visible and clickable where it is.
export async function assertMenuWhole(menu, label) {
  await assertVisible(menu, label);
  const entries = menu.locator(':scope > li > .dropdown-item');
  const count = await entries.count();
  if (count === 0) throw new Error(`${label} has no entries`);
  for (let i = 0; i < count; i += 1) {
    const entry = entries.nth(i);
    await assertVisible(entry, `${label} entry "${(await entry.textContent()).trim()}"`);
    await entry.click({ trial: true });
  }
}

// Keeps a screenshot of the page as a test artefact in the build folder's "screenshots".
export async function saveScreenshot(page, name) {
  const { width, height } = page.viewportSize();
  const folder = path.join(path.dirname(requiredEnv('WEBUI_DOCROOT')), 'screenshots');
  mkdirSync(folder, { recursive: true });
  await page.screenshot({ path: path.join(folder, `${name}-${width}x${height}.png`) });
}

// The shared checks of what a person sees (look-helpers.mjs) and of typing as a person types
// against a slow server (typing-helpers.mjs), for the screen tests.
export * from './look-helpers.mjs';
export * from './typing-helpers.mjs';
