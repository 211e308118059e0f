// Charts: Chart.js draws the model's series with their types, legend and axis titles,
// follows a change of the model, and puts dates on the X axis of a scatter chart.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useServerAndBrowser, widget } from './helpers.mjs';

const context = useServerAndBrowser(test);

async function openCharts() {
  const page = await context.browser.newPage();
  await page.goto(`${context.server.url}paint`);
  await page.waitForFunction(() => window.Chart && Chart.getChart(document.querySelector('[data-name="chart"] canvas')));
  return page;
}

function chartState(page, name) {
  return widget(page, name).locator('canvas').evaluate((canvas) => {
    const chart = Chart.getChart(canvas);
    return {
      labels: chart.data.labels,
      series: chart.data.datasets.map((set) => ({ label: set.label, type: set.type, data: set.data })),
      legend: chart.legend.legendItems.map((item) => item.text),
      legendShown: chart.options.plugins.legend.display,
      xTitle: chart.options.scales.x.title && chart.options.scales.x.title.text,
      yTitle: chart.options.scales.y.title && chart.options.scales.y.title.text,
      yTicks: chart.scales.y.ticks.map((tick) => tick.label),
      xTicks: chart.scales.x.ticks.map((tick) => tick.label),
    };
  });
}

test('a category chart shows its bar and line series with legend and axis titles', async () => {
  const page = await openCharts();
  const state = await chartState(page, 'chart');
  assert.deepEqual(state.labels, ['a', 'b', 'c']);
  assert.deepEqual(state.series, [
    { label: 'Pages', type: 'bar', data: [1, 2, 3] },
    { label: 'Errors', type: 'line', data: [4, 5, 6] },
  ]);
  assert.deepEqual(state.legend, ['Pages', 'Errors']);
  assert.equal(state.legendShown, true);
  assert.equal(state.xTitle, 'name');
  assert.equal(state.yTitle, 'count');
  assert.ok(state.yTicks.every((label) => /^\d+\.\d$/.test(label)), `"%.1f" labels: ${state.yTicks}`);
  await page.close();
});

test('a row added to the model is drawn with the next reply', async () => {
  const page = await openCharts();
  await widget(page, 'chart-add').click();
  await page.waitForFunction(() => {
    const chart = Chart.getChart(document.querySelector('[data-name="chart"] canvas'));
    return chart && chart.data.labels.length === 4;
  });
  const state = await chartState(page, 'chart');
  assert.deepEqual(state.labels, ['a', 'b', 'c', 'd']);
  assert.deepEqual(state.series[1].data, [4, 5, 6, 8]);
  // Five charts on the page (the old one of this chart freed).
  assert.equal(await page.evaluate(() => Object.keys(Chart.instances).length), 5);
  await page.close();
});

test('a scatter chart with a date scale puts the dates on the X axis', async () => {
  const page = await openCharts();
  const state = await chartState(page, 'chart-dates');
  assert.deepEqual(state.series[0].data.map((point) => point.y), [10, 20, 30]);
  assert.equal(state.series[0].data[0].x, Date.UTC(2026, 0, 1));
  assert.ok(state.xTicks.includes('2026-01-02'), `ticks ${state.xTicks}`);
  assert.deepEqual(state.legend, ['Logins']);
  await page.close();
});

test('a pie draws one slice per row with its colour, its tool tip and its label outside', async () => {
  const page = await openCharts();
  const pie = widget(page, 'chart-pie').locator('canvas');
  await page.waitForFunction(() => {
    const chart = Chart.getChart(document.querySelector('[data-name="chart-pie"] canvas'));
    return chart && chart.webuiLabels;
  });
  const state = await pie.evaluate((canvas) => {
    const chart = Chart.getChart(canvas);
    const meta = chart.getDatasetMeta(0);
    const tip = chart.options.plugins.tooltip.callbacks;
    const first = { label: chart.data.labels[0], raw: 1, dataIndex: 0, dataset: chart.data.datasets[0] };
    return {
      type: chart.config.type,
      data: chart.data.datasets[0].data,
      colours: meta.data.map((arc) => arc.options.backgroundColor),
      labels: chart.webuiLabels,
      tip: [tip.label(first), tip.afterLabel(first)],
      // Labels outside: the pie leaves room around it inside the canvas.
      radius: meta.data[0].outerRadius,
      height: canvas.clientHeight,
    };
  });
  assert.equal(state.type, 'pie');
  assert.deepEqual(state.data, [1, 2, 3]);
  assert.equal(state.colours[1], 'rgb(0,255,0)');
  assert.deepEqual(state.labels, ['a: 16.7%', 'b: 33.3%', 'c: 50%']);
  assert.deepEqual(state.tip, ['a: 16.7%', 'the first']);
  assert.ok(state.radius > 0 && state.radius < state.height / 2, `radius ${state.radius}`);
  await page.close();
});

// A report's chart of twenty series (700 × 400, padding 80 and 220 at the right, as Wt's): the
// plot keeps the room inside the padding and the legend is a list in the right padding, beside
// the plot, scrolling to its last entry.
test('twenty series leave the plot its size and put their legend beside it', async () => {
  const page = await openCharts();
  await page.waitForFunction(() => Chart.getChart(document.querySelector('[data-name="chart-many"] canvas')));
  const state = await widget(page, 'chart-many').evaluate((holder) => {
    const chart = Chart.getChart(holder.querySelector('canvas'));
    const list = holder.querySelector('.webui-chart-legend');
    const plot = chart.chartArea;
    const box = holder.getBoundingClientRect();
    const legend = list.getBoundingClientRect();
    return {
      plot: { width: plot.right - plot.left, height: plot.bottom - plot.top, right: box.left + plot.right },
      rows: [...list.children].map((row) => row.textContent),
      legendLeft: legend.left,
      legendInside: legend.bottom <= box.bottom + 1 && legend.right <= box.right + 1,
      scrolls: list.scrollHeight > list.clientHeight,
      shownByChartJs: chart.options.plugins.legend.display,
    };
  });
  assert.ok(state.plot.width >= 390 && state.plot.height >= 230, JSON.stringify(state.plot));
  assert.equal(state.rows.length, 20);
  assert.equal(state.rows[19], 'UserActivityNumber20');
  assert.ok(state.legendLeft >= state.plot.right, `legend at ${state.legendLeft}, plot ends at ${state.plot.right}`);
  assert.ok(state.legendInside, 'the legend stays inside the chart');
  assert.ok(state.scrolls, 'twenty rows scroll in the padding\'s height');
  assert.equal(state.shownByChartJs, false);
  // The last row can be reached and clicked: its series is hidden.
  const last = widget(page, 'chart-many').locator('.webui-chart-legend li').last();
  await last.scrollIntoViewIfNeeded();
  await last.click();
  await page.waitForFunction(() =>
    !Chart.getChart(document.querySelector('[data-name="chart-many"] canvas')).isDatasetVisible(19));
  await page.close();
});

test('a date chart without rows shows no dates on its axis', async () => {
  const page = await openCharts();
  await page.waitForFunction(() => Chart.getChart(document.querySelector('[data-name="chart-empty"] canvas')));
  const state = await chartState(page, 'chart-empty');
  assert.deepEqual(state.series, []);
  assert.ok(state.xTicks.every((label) => label === ''), JSON.stringify(state.xTicks));
  await page.close();
});
