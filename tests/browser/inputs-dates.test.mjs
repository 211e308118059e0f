// Date edits keep the format the application set: the calendar picks a day (days before
// the lowest allowed one cannot be picked), moves by months and writes the date back in
// the format; a typed date in another format reaches the server as the same day. The
// calendar speaks the session's language and starts the week as its locale does.
import test from 'node:test';
import assert from 'node:assert/strict';
import { assertVisible, useServerAndBrowser, widget } from './helpers.mjs';

const context = useServerAndBrowser(test);

async function reportIs(page, text) {
  await page.waitForFunction((expected) => document.querySelector('[data-name="date-report"]').textContent === expected, text);
}

test('the calendar picks days within the limit and writes them in the format', async () => {
  const page = await context.browser.newPage();
  await page.goto(`${context.server.url}inputs`);
  const from = widget(page, 'date-from');
  const input = from.locator('input');
  assert.equal(await input.inputValue(), '05/03/2020');
  assert.equal(await input.getAttribute('readonly'), '');
  await input.click();
  const calendar = from.locator('.webui-calendar');
  await calendar.waitFor();
  assert.match(await calendar.locator('.webui-cal-head').textContent(), /March 2020/);
  assert.ok(await calendar.locator('[data-cal="pick:2020-03-02"]').isDisabled());
  assert.ok(await calendar.locator('[data-cal="pick:2020-03-05"].active').isVisible());
  await calendar.locator('[data-cal="pick:2020-03-10"]').click();
  await reportIs(page, 'from: 2020-03-10 00:00');
  assert.equal(await input.inputValue(), '10/03/2020');
  await calendar.waitFor({ state: 'detached' });

  await input.click();
  await calendar.locator('[data-cal="next"]').click();
  await page.waitForFunction(() => /April 2020/.test(document.querySelector('.webui-cal-head').textContent));
  await calendar.locator('[data-cal="pick:2020-04-01"]').click();
  await reportIs(page, 'from: 2020-04-01 00:00');
  assert.equal(await input.inputValue(), '01/04/2020');

  await input.click();
  await calendar.waitFor();
  await input.press('Escape');
  await calendar.waitFor({ state: 'detached' });
  await page.close();
});

test('the calendar of a date edit in a box that cuts its overflow opens whole, its last day too', async () => {
  const page = await context.browser.newPage();
  await page.goto(`${context.server.url}inputs`);
  const edit = widget(page, 'date-clipped');
  await edit.locator('input').click();
  const calendar = edit.locator('.webui-calendar');
  await assertVisible(calendar, 'the calendar');
  const last = calendar.locator('[data-cal="pick:2020-03-31"]');
  await assertVisible(last, 'the calendar\'s last day');
  await last.click();
  await reportIs(page, 'clipped: 2020-03-31');
  await page.close();
});

test('a date typed in the edit\'s format reaches the server as that day', async () => {
  const page = await context.browser.newPage();
  await page.goto(`${context.server.url}inputs`);
  const input = widget(page, 'date-typed').locator('input');
  await input.fill('7 Aug 2021');
  await input.press('Tab');
  await reportIs(page, 'typed: 2021-08-07 = 7 Aug 2021');
  await input.fill('31 Feb 2021');
  await input.press('Tab');
  await reportIs(page, 'typed: invalid');
  await page.close();
});

// Opens the calendar of "date-from" in a browser of that locale; resolves to what its head
// shows (the month, the day columns' letters and full names, the first day drawn), with the
// page and a close for the browser context.
async function calendarIn(locale) {
  const browserContext = await context.browser.newContext({ locale });
  const page = await browserContext.newPage();
  await page.goto(`${context.server.url}inputs`);
  const from = widget(page, 'date-from');
  await from.locator('input').click();
  const calendar = from.locator('.webui-calendar');
  await assertVisible(calendar, `the calendar in ${locale}`);
  const head = await calendar.evaluate((element) => ({
    month: element.querySelector('.webui-cal-head span').textContent,
    days: [...element.querySelectorAll('th')].map((th) => th.textContent),
    names: [...element.querySelectorAll('th')].map((th) => th.title),
    first: element.querySelector('[data-cal^="pick:"]').dataset.cal,
  }));
  return { head, calendar, page, close: () => browserContext.close() };
}

test('the calendar speaks the session\'s language and starts the week as its locale does', async () => {
  const cases = [
    {
      locale: 'es-ES',
      head: {
        month: 'marzo 2020',
        days: ['L', 'M', 'X', 'J', 'V', 'S', 'D'],
        names: ['lunes', 'martes', 'miércoles', 'jueves', 'viernes', 'sábado', 'domingo'],
        first: 'pick:2020-02-24',
      },
      next: 'abril 2020',
    },
    {
      locale: 'en-US',
      head: {
        month: 'March 2020',
        days: ['Su', 'Mo', 'Tu', 'We', 'Th', 'Fr', 'Sa'],
        names: ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'],
        first: 'pick:2020-03-01',
      },
      next: 'April 2020',
    },
  ];
  for (const c of cases) {
    const shown = await calendarIn(c.locale);
    assert.deepEqual(shown.head, c.head, c.locale);
    await shown.calendar.locator('[data-cal="next"]').click();
    await shown.page.waitForFunction((month) =>
      document.querySelector('.webui-cal-head span').textContent === month, c.next);
    await shown.close();
  }
});
