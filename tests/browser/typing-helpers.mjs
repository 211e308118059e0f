// Typing as a person types, against a server that answers late: shared by the tests of
// screens where people type. A person presses a key at a time with a short hold and a pause,
// moves on with Tab and ends with Enter while the page's earlier events are still on their way.

// Options for a kit server (the kit's test server or the web server) that makes every event
// wait `ms` milliseconds on its page before it runs, as a slow or distant server answers.
export function slowServerArgs(ms = 300) {
  return [`--test-event-delay=${ms}`];
}

// The keys of `text`: each character is one key, "\t" is Tab, "\n" is Enter, and a name in
// braces is one key or chord as Playwright names them ("{Shift+Tab}", "{Control+a}",
// "{Backspace}", "{PageDown}").
export function keysOf(text) {
  const keys = [];
  for (let i = 0; i < text.length; i += 1) {
    const c = text[i];
    const close = c === '{' ? text.indexOf('}', i) : -1;
    if (close > i + 1) {
      keys.push(text.slice(i + 1, close));
      i = close;
    } else if (c === '\t') {
      keys.push('Tab');
    } else if (c === '\n') {
      keys.push('Enter');
    } else {
      keys.push(c);
    }
  }
  return keys;
}

const pause = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

// Types `text` into whatever has the focus, a key every `delay` ms, each held `hold` ms.
export async function typeLikePerson(page, text, { delay = 30, hold = Math.min(10, delay) } = {}) {
  for (const key of keysOf(text)) {
    const parts = key.length > 1 ? key.split('+') : [key];
    const main = parts.pop();
    for (const modifier of parts) await page.keyboard.down(modifier);
    await page.keyboard.down(main);
    await pause(hold);
    await page.keyboard.up(main);
    for (const modifier of parts.reverse()) await page.keyboard.up(modifier);
    await pause(Math.max(0, delay - hold));
  }
}

// Resolves once the page has no event waiting or on its way (the glue's own count).
export async function waitForQuiet(page, timeout = 60000) {
  await page.waitForFunction(() => window.webui && window.webui.pending() === 0, null, { timeout, polling: 50 });
}
