// Checks of how a screen looks to a person, shared by the browser tests: a button's state
// colour shows, no text is cut by its box, a dialog fits the window. Each throws an Error
// that names what it found (`label` names the element or screen).
import { assertVisible } from './helpers.mjs';

// Half a pixel either way is rounding, not a cut.
const TOLERANCE = 1;

// The state colours a screen marks a button with; Bootstrap 3's and 5's names alike.
export const STATE_CLASSES = ['primary', 'secondary', 'success', 'info', 'warning', 'danger', 'dark']
  .map((tone) => `btn-${tone}`);

// Bootstrap 5's light button ground, rgb(248, 249, 250).
const LIGHT_BACKGROUND = [248, 249, 250];

// ---- Colours ----

// [r, g, b, a] of a CSS colour as getComputedStyle gives it ("rgb(…)", "rgba(…)",
// "color(srgb …)").
export function parseColour(text) {
  const srgb = /color\(srgb ([\d.e-]+) ([\d.e-]+) ([\d.e-]+)(?: \/ ([\d.e-]+))?\)/.exec(text);
  if (srgb) {
    return [Number(srgb[1]) * 255, Number(srgb[2]) * 255, Number(srgb[3]) * 255, srgb[4] === undefined ? 1 : Number(srgb[4])];
  }
  const rgb = /rgba?\(([\d.]+),? ([\d.]+),? ([\d.]+)(?:,? \/? ?([\d.]+))?\)/.exec(text);
  if (!rgb) throw new Error(`not a colour: ${text}`);
  return [Number(rgb[1]), Number(rgb[2]), Number(rgb[3]), rgb[4] === undefined ? 1 : Number(rgb[4])];
}

function luminance([r, g, b]) {
  const channel = (value) => {
    const c = value / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

// The WCAG contrast ratio of two opaque colours (CSS texts or [r, g, b]), 1 to 21.
export function contrastRatio(a, b) {
  const [la, lb] = [a, b].map((colour) => luminance(typeof colour === 'string' ? parseColour(colour) : colour));
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

// The colour a person sees behind the element of `locator`: its own background laid over
// those of its ancestors (white below them all), as [r, g, b].
export async function groundColour(locator) {
  const layers = await locator.evaluate((element) => {
    const found = [];
    const transition = element.style.transition;
    element.style.transition = 'none';  // a hover fading in or out would be read half way
    for (let node = element; node; node = node.parentElement) found.push(getComputedStyle(node).backgroundColor);
    element.style.transition = transition;
    return found;
  });
  let colour = [255, 255, 255];
  for (const layer of layers.reverse()) {
    const [r, g, b, a] = parseColour(layer);
    colour = [r * a + colour[0] * (1 - a), g * a + colour[1] * (1 - a), b * a + colour[2] * (1 - a)];
  }
  return colour;
}

// ---- State colours ----

// In the page: the element's background beside the one a copy of it takes without its state
// classes, the copy standing next to it (so the same rules reach it) and never seen.
function stateBackgrounds(element, stateClasses) {
  const states = stateClasses.filter((name) => element.classList.contains(name));
  const read = (node) => {
    const transition = node.style.transition;
    node.style.transition = 'none';  // a hover fading in would be read half way
    const colour = getComputedStyle(node).backgroundColor;
    node.style.transition = transition;
    return colour;
  };
  const copy = element.cloneNode(false);
  copy.removeAttribute('id');
  copy.removeAttribute('data-name');
  for (const name of states) copy.classList.remove(name);
  copy.style.visibility = 'hidden';
  copy.style.position = 'absolute';
  element.after(copy);
  const without = read(copy);
  copy.remove();
  return { states, own: read(element), without, classes: element.className };
}

// Fails unless the element of `locator`, which carries a state class (btn-success, …), shows a
// background of its own: not what it takes without that class (its light, default or kit
// look) and not Bootstrap's light button ground.
export async function assertStateColour(locator, label) {
  await locator.waitFor();
  const { states, own, without, classes } = await locator.evaluate(stateBackgrounds, STATE_CLASSES);
  if (states.length === 0) throw new Error(`${label} carries no state class (classes "${classes}")`);
  const seen = parseColour(own);
  const same = (colour) => colour.slice(0, 3).every((value, i) => Math.abs(value - seen[i]) < 1);
  if (seen[3] === 0 || same(parseColour(without)) || same(LIGHT_BACKGROUND)) {
    throw new Error(`${label} (classes "${classes}") shows ${own}, as it does without ${states.join(' ')} ` +
      `(${without}): its state colour does not show`);
  }
}

// ---- Cut texts ----

// What assertTextNotCut looks at: labels, buttons, headers and titles, tree items, table
// header cells, menu entries, inputs with a placeholder and selects (their options).
const TEXT_ELEMENTS = [
  'label', '.label', '.badge', 'button', '.btn', 'legend', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6',
  '.modal-title', '.card-header', '.panel-heading', '.nav-link', '.dropdown-item', '.webui-tree-header',
  '.webui-tree-title', '.webui-tree-node', '.webui-tree-node > [data-c]', 'th', '.webui-tv-hcell',
  'input[placeholder]', 'textarea[placeholder]', 'select',
].join(', ');

// In the page: every element of `selector` under the `roots` whose text does not fit where
// it is shown, as { kind, text, why }.
function cutTexts(roots, { selector, tolerance }) {
  const found = [];
  const shown = (element) => element.checkVisibility({ visibilityProperty: true }) &&
    element.getClientRects().length > 0;
  const clips = (style, axis) => /hidden|clip/.test(axis === 'x' ? style.overflowX : style.overflowY);
  const describe = (element) => element.tagName.toLowerCase() +
    (element.getAttribute('data-name') ? `[data-name="${element.getAttribute('data-name')}"]` : '') +
    (element.className && typeof element.className === 'string' ? `.${element.className.trim().split(/\s+/).join('.')}` : '');
  const size = (box) => `${Math.round(box.width)}x${Math.round(box.height)}`;

  // The kit elides on purpose (text-overflow: ellipsis) where the whole text is in the
  // element's or an enclosing element's tool tip: that is no fault.
  const elidedOnPurpose = (element, text) => {
    if (getComputedStyle(element).textOverflow !== 'ellipsis') return false;
    const tipped = element.closest('[title]');
    return Boolean(tipped && tipped.getAttribute('title').includes(text.trim()));
  };

  // The box of the element's own text and images, leaving out what a clipping element inside
  // it holds (that one is judged itself).
  const contentBox = (element) => {
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT, {
      acceptNode(node) {
        if (node === element) return NodeFilter.FILTER_SKIP;
        if (node.nodeType === Node.ELEMENT_NODE) {
          const style = getComputedStyle(node);
          if (style.display === 'none' || style.position === 'absolute' || style.position === 'fixed') {
            return NodeFilter.FILTER_REJECT;
          }
          if (clips(style, 'x') || clips(style, 'y')) return NodeFilter.FILTER_REJECT;
          return node.tagName === 'IMG' ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP;
        }
        return node.textContent.trim() ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP;
      },
    });
    let box = null;
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const range = document.createRange();
      range.selectNodeContents(node);
      const rects = node.nodeType === Node.TEXT_NODE ? Array.from(range.getClientRects()) : [node.getBoundingClientRect()];
      for (const rect of rects) {
        if (rect.width === 0 && rect.height === 0) continue;
        box = box ? {
          left: Math.min(box.left, rect.left), top: Math.min(box.top, rect.top),
          right: Math.max(box.right, rect.right), bottom: Math.max(box.bottom, rect.bottom),
        } : { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom };
      }
    }
    return box;
  };

  // The part of the window that the element's clipping ancestors (overflow hidden or clip)
  // leave in sight; scrolling ones are left out, a person scrolls them.
  const clipArea = (element) => {
    const area = { left: -Infinity, top: -Infinity, right: Infinity, bottom: Infinity };
    for (let parent = element.parentElement; parent; parent = parent.parentElement) {
      const style = getComputedStyle(parent);
      const box = parent.getBoundingClientRect();
      if (clips(style, 'x')) {
        area.left = Math.max(area.left, box.left + parent.clientLeft);
        area.right = Math.min(area.right, box.left + parent.clientLeft + parent.clientWidth);
      }
      if (clips(style, 'y')) {
        area.top = Math.max(area.top, box.top + parent.clientTop);
        area.bottom = Math.min(area.bottom, box.top + parent.clientTop + parent.clientHeight);
      }
    }
    return area;
  };

  // The element's box is not wholly inside the nearest pane around it that scrolls.
  const scrolledAway = (element, box) => {
    for (let parent = element.parentElement; parent; parent = parent.parentElement) {
      const style = getComputedStyle(parent);
      const scrollsX = /auto|scroll/.test(style.overflowX) && parent.scrollWidth > parent.clientWidth;
      const scrollsY = /auto|scroll/.test(style.overflowY) && parent.scrollHeight > parent.clientHeight;
      if (!scrollsX && !scrollsY) continue;
      const outer = parent.getBoundingClientRect();
      const left = outer.left + parent.clientLeft;
      const top = outer.top + parent.clientTop;
      return box.left < left - tolerance || box.right > left + parent.clientWidth + tolerance ||
        box.top < top - tolerance || box.bottom > top + parent.clientHeight + tolerance;
    }
    return false;
  };

  const textWidth = (element, text) => {
    const context = document.createElement('canvas').getContext('2d');
    context.font = getComputedStyle(element).font;
    return context.measureText(text).width;
  };
  const innerWidth = (element) => {
    const style = getComputedStyle(element);
    return element.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  };

  // An input's placeholder (while it shows) or a select's options: the text measured in the
  // element's font against the width inside its padding.
  const fieldTexts = (element) => {
    if (element.tagName === 'SELECT') {
      const listed = element.multiple || element.size > 1;
      const options = listed ? Array.from(element.options) : [element.options[element.selectedIndex]].filter(Boolean);
      return options.map((option) => ({ kind: 'option', text: option.text }));
    }
    return element.value ? [] : [{ kind: 'placeholder', text: element.placeholder }];
  };

  const candidates = new Set(roots.flatMap((root) => [root, ...root.querySelectorAll(selector)])
    .filter((element) => element.matches(selector)));
  for (const element of candidates) {
    if (!shown(element)) continue;
    const box = element.getBoundingClientRect();
    if (element.matches('input, textarea, select')) {
      for (const { kind, text } of fieldTexts(element)) {
        if (elidedOnPurpose(element, text)) continue;
        const width = textWidth(element, text);
        if (text.trim() && width > innerWidth(element) + tolerance) {
          found.push({ kind: `${kind} of ${describe(element)}`, text,
            why: `needs ${Math.round(width)} px, has ${Math.round(innerWidth(element))} px` });
        }
      }
      continue;
    }
    const text = element.innerText.trim();
    if (!text || elidedOnPurpose(element, text)) continue;
    const style = getComputedStyle(element);
    const cutX = clips(style, 'x') && element.scrollWidth > element.clientWidth + tolerance;
    const cutY = clips(style, 'y') && element.scrollHeight > element.clientHeight + tolerance;
    if (cutX || cutY) {
      found.push({ kind: describe(element), text,
        why: `text ${element.scrollWidth}x${element.scrollHeight} in a box of ${element.clientWidth}x${element.clientHeight}` });
      continue;
    }
    const content = contentBox(element);
    if (!content) continue;
    const area = clipArea(element);
    const visible = {
      left: Math.max(area.left, clips(style, 'x') ? box.left : -Infinity),
      right: Math.min(area.right, clips(style, 'x') ? box.right : Infinity),
      top: Math.max(area.top, clips(style, 'y') ? box.top : -Infinity),
      bottom: Math.min(area.bottom, clips(style, 'y') ? box.bottom : Infinity),
    };
    if (visible.right <= visible.left || visible.bottom <= visible.top) continue;  // out of sight, not cut
    // Wholly outside the clipping boxes around it, or not wholly inside the pane that scrolls
    // it: a person scrolls it into sight before reading it, so it is judged there.
    if (box.right <= area.left || box.left >= area.right || box.bottom <= area.top || box.top >= area.bottom) continue;
    if (scrolledAway(element, box)) continue;
    const spills = content.left < box.left - tolerance || content.right > box.right + tolerance ||
      content.top < box.top - tolerance || content.bottom > box.bottom + tolerance;
    const clipped = content.left < visible.left - tolerance || content.right > visible.right + tolerance ||
      content.top < visible.top - tolerance || content.bottom > visible.bottom + tolerance;
    const contentSize = size({ width: content.right - content.left, height: content.bottom - content.top });
    if (clipped) {
      found.push({ kind: describe(element), text,
        why: `text ${contentSize} cut by an enclosing box to ${size({ width: visible.right - visible.left, height: visible.bottom - visible.top })}` });
    } else if (spills) {
      found.push({ kind: describe(element), text, why: `text ${contentSize} runs out of its box of ${size(box)}` });
    }
  }
  return found;
}

// Fails if any label, button, header, tree item, table header cell, menu entry, placeholder
// or option under `root` (a locator, each element it matches, or a page for its whole body)
// shows its text cut: wider or taller than its box where the box clips it (overflow hidden,
// ellipsis), running out of its box, or cut by a clipping box around it. Elements out of
// sight (hidden, or scrolled away in a clipping box) are skipped, and so is text the kit
// elides on purpose (text-overflow: ellipsis) when its whole text is the tool tip (title) of
// the element or of one around it. The message lists each cut text with its sizes.
export async function assertTextNotCut(root, label) {
  const locator = typeof root.locator === 'function' && typeof root.goto === 'function' ? root.locator('body') : root;
  await locator.first().waitFor({ state: 'attached' });
  const found = await locator.evaluateAll(cutTexts, { selector: TEXT_ELEMENTS, tolerance: TOLERANCE });
  if (found.length > 0) {
    throw new Error(`${label}: ${found.length} text(s) cut:\n` +
      found.map(({ kind, text, why }) => `  ${kind} "${text}": ${why}`).join('\n'));
  }
}

// ---- Dialogs ----

// In the page: the dialog's box (its .modal-content) against the window, and its body's sizes.
function dialogMeasures(element) {
  const content = element.matches('.modal-content') ? element : element.querySelector('.modal-content');
  if (!content) return null;
  const body = content.querySelector(':scope > .modal-body');
  const style = body ? getComputedStyle(body) : null;
  return {
    box: content.getBoundingClientRect().toJSON(),
    window: { width: window.innerWidth, height: window.innerHeight },
    body: body && {
      scrollWidth: body.scrollWidth, clientWidth: body.clientWidth, overflowX: style.overflowX,
      scrollHeight: body.scrollHeight, clientHeight: body.clientHeight, overflowY: style.overflowY,
    },
  };
}

// Fails unless the dialog of `dialogLocator` (the dialog widget's element or its
// .modal-content) lies inside the window, its title and every footer button are visible
// (assertVisible) and its body, where its contents are taller or wider than it, scrolls
// rather than cuts them or growing the dialog out of the window.
export async function assertDialogFits(page, dialogLocator, label) {
  const dialog = dialogLocator.first();
  await dialog.waitFor({ state: 'attached' });  // the dialog's own element has no box, its parts are fixed
  const measures = await dialog.evaluate(dialogMeasures);
  if (!measures) throw new Error(`${label} is no dialog (no .modal-content)`);
  const { box, window: area, body } = measures;
  if (box.left < -TOLERANCE || box.top < -TOLERANCE || box.right > area.width + TOLERANCE ||
      box.bottom > area.height + TOLERANCE) {
    throw new Error(`${label} (${JSON.stringify(box)}) does not fit the ${area.width}x${area.height} window`);
  }
  const content = (await dialog.evaluate((element) => element.matches('.modal-content')))
    ? dialog : dialog.locator('.modal-content').first();
  const header = content.locator(':scope > .modal-header');
  if (await header.count()) {
    const title = header.locator('.modal-title');
    await assertVisible((await title.count()) ? title.first() : header, `the title of ${label}`);
  }
  const buttons = content.locator(':scope > .modal-footer button:visible, :scope > .modal-footer .btn:visible');
  for (let i = 0; i < (await buttons.count()); i += 1) {
    const button = buttons.nth(i);
    await assertVisible(button, `the footer button "${(await button.innerText()).trim()}" of ${label}`);
  }
  if (!body) return;
  const scrolls = (overflow) => /auto|scroll/.test(overflow);
  if (body.scrollHeight > body.clientHeight + TOLERANCE && !scrolls(body.overflowY)) {
    throw new Error(`the body of ${label} is ${body.scrollHeight} px tall in ${body.clientHeight} px and does not scroll`);
  }
  if (body.scrollWidth > body.clientWidth + TOLERANCE && !scrolls(body.overflowX)) {
    throw new Error(`the body of ${label} is ${body.scrollWidth} px wide in ${body.clientWidth} px and does not scroll`);
  }
}
