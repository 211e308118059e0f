// Charts: draws each <canvas data-chart> with Chart.js from the configuration the
// server wrote (static/chart.umd.js), and frees the Chart of a canvas that left the
// page. Functions Chart.js wants (label formats, dates) are made here from the
// configuration's "webui" part; nothing from the server is evaluated.
(function () {
  'use strict';

  // printf-style "%.1f" / "%d" / "%.0f%%" as a number formatter.
  function formatter(format) {
    const match = /%(?:\.(\d+))?([dfg])/.exec(format);
    if (!match) return null;
    const digits = match[2] === 'd' ? 0 : Number(match[1] === undefined ? 6 : match[1]);
    return (value) => format.replace(match[0], Number(value).toFixed(digits)).replace('%%', '%');
  }

  // Dates come as "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" texts, taken as UTC.
  function dateValue(value) {
    if (typeof value !== 'string') return value;
    const iso = value.replace(' ', 'T');
    const time = Date.parse(/[zZ]|[+-]\d\d:?\d\d$/.test(iso) || iso.length <= 10 ? iso : iso + 'Z');
    return Number.isNaN(time) ? null : time;
  }

  function dateText(value, withTime) {
    const text = new Date(value).toISOString();
    return withTime ? text.substring(0, 10) + ' ' + text.substring(11, 16) : text.substring(0, 10);
  }

  function prepare(config) {
    const extra = config.webui || {};
    delete config.webui;
    const scales = config.options.scales;
    for (const [id, format] of Object.entries(extra.formats || {})) {
      const format_ = formatter(format);
      if (format_ && scales[id]) scales[id].ticks = Object.assign(scales[id].ticks || {}, { callback: format_ });
    }
    if (extra.dates) {
      const withTime = extra.dates === 'datetime';
      for (const set of config.data.datasets) for (const point of set.data) point.x = dateValue(point.x);
      scales.x.ticks = Object.assign(scales.x.ticks || {}, { callback: (value) => dateText(value, withTime) });
      config.options.plugins.tooltip = {
        callbacks: { title: (items) => (items.length ? dateText(items[0].parsed.x, withTime) : '') },
      };
    }
    return config;
  }

  function draw(canvas) {
    if (typeof Chart === 'undefined') return;
    let config;
    try {
      config = JSON.parse(canvas.dataset.chart);
    } catch (error) {
      return;
    }
    const existing = Chart.getChart(canvas);
    if (existing) existing.destroy();
    new Chart(canvas, prepare(config));
  }

  function each(node, fn) {
    if (node.nodeType !== 1) return;
    if (node.matches('canvas[data-chart]')) fn(node);
    for (const canvas of node.querySelectorAll('canvas[data-chart]')) fn(canvas);
  }

  function release(canvas) {
    const chart = typeof Chart !== 'undefined' && Chart.getChart(canvas);
    if (chart) chart.destroy();
  }

  document.addEventListener('DOMContentLoaded', () => {
    each(document.body, draw);
    new MutationObserver((mutations) => {
      for (const mutation of mutations) {
        for (const node of mutation.removedNodes) each(node, release);
        for (const node of mutation.addedNodes) each(node, draw);
      }
    }).observe(document.body, { childList: true, subtree: true });
  });
})();
