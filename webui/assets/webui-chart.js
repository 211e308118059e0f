// Charts: draws each <canvas data-chart> with Chart.js from the configuration the
// server wrote (static/chart.umd.js), and frees the Chart of a canvas that left the
// page. Functions Chart.js wants (label formats, dates) are made here from the
// configuration's "webui" part; nothing from the server is evaluated. A pie's labels
// (label text and/or percentage, inside the slices or outside with a leader line) are
// drawn here too; the texts drawn are kept on the chart as `webuiLabels`. A cartesian chart
// with a plot-area padding keeps its plot inside that padding and its legend as a list beside it.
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

  function percentText(value, total) {
    return total > 0 ? Number((100 * value / total).toPrecision(3)) + '%' : '';
  }

  function sliceLabel(options, label, value, total) {
    const parts = [];
    if (options.text && label) parts.push(label);
    if (options.percentage) parts.push(percentText(value, total));
    return parts.join(': ');
  }

  // One label per slice with a value, at the middle of its arc: inside at two thirds of the
  // radius, or outside beyond the rim with a short line to it.
  function pieLabelsPlugin(options) {
    return {
      id: 'webuiPieLabels',
      afterDatasetsDraw(chart) {
        const context = chart.ctx;
        const values = chart.data.datasets.length ? chart.data.datasets[0].data : [];
        const total = values.reduce((sum, value) => sum + (Number(value) || 0), 0);
        const drawn = [];
        context.save();
        context.font = '12px sans-serif';
        context.fillStyle = '#333';
        context.strokeStyle = '#999';
        chart.getDatasetMeta(0).data.forEach((arc, index) => {
          if (!(Number(values[index]) > 0)) return;
          const text = sliceLabel(options, chart.data.labels[index], Number(values[index]), total);
          const angle = (arc.startAngle + arc.endAngle) / 2;
          const cos = Math.cos(angle);
          const sin = Math.sin(angle);
          if (options.position === 'outside') {
            const rim = arc.outerRadius;
            context.beginPath();
            context.moveTo(arc.x + cos * rim, arc.y + sin * rim);
            context.lineTo(arc.x + cos * (rim + 10), arc.y + sin * (rim + 10));
            context.stroke();
            context.textAlign = cos >= 0 ? 'left' : 'right';
            context.textBaseline = 'middle';
            context.fillText(text, arc.x + cos * (rim + 14), arc.y + sin * (rim + 14));
          } else {
            context.textAlign = 'center';
            context.textBaseline = 'middle';
            context.fillText(text, arc.x + cos * arc.outerRadius * 0.66, arc.y + sin * arc.outerRadius * 0.66);
          }
          drawn.push(text);
        });
        context.restore();
        chart.webuiLabels = drawn;
      },
    };
  }

  // Room around the pie for labels outside: a line's height above and below, the widest
  // label's width at the sides.
  function outsidePadding(config, options) {
    const values = config.data.datasets.length ? config.data.datasets[0].data : [];
    const total = values.reduce((sum, value) => sum + (Number(value) || 0), 0);
    const context = document.createElement('canvas').getContext('2d');
    context.font = '12px sans-serif';
    let widest = 0;
    config.data.labels.forEach((label, index) => {
      const text = sliceLabel(options, label, Number(values[index]) || 0, total);
      widest = Math.max(widest, context.measureText(text).width);
    });
    const padding = config.options.layout.padding;
    padding.top += 30;
    padding.bottom += 30;
    padding.left += widest + 18;
    padding.right += widest + 18;
  }

  function preparePie(config, extra) {
    if (extra.pieLabels) config.plugins = [pieLabelsPlugin(extra.pieLabels)];
    if (extra.pieLabels && extra.pieLabels.position === 'outside') outsidePadding(config, extra.pieLabels);
    const tips = extra.tooltips || [];
    config.options.plugins.tooltip = {
      callbacks: {
        label: (item) => {
          const values = item.dataset.data;
          const total = values.reduce((sum, value) => sum + (Number(value) || 0), 0);
          return `${item.label}: ${percentText(item.raw, total)}`;
        },
        afterLabel: (item) => tips[item.dataIndex] || '',
      },
    };
    return config;
  }

  // The legend as a list in the chart's right padding, one row per series (its colour and
  // label; a click hides or shows the series, as on Chart.js's own legend). It scrolls when the
  // rows outnumber its height, so that the plot keeps its size whatever the series.
  function listLegendPlugin(box) {
    return {
      id: 'webuiListLegend',
      afterUpdate(chart) {
        const holder = chart.canvas.parentNode;
        let list = holder.querySelector(':scope > .webui-chart-legend');
        if (!list) {
          list = document.createElement('ul');
          list.className = 'webui-chart-legend';
          holder.appendChild(list);
        }
        Object.assign(list.style, {
          position: 'absolute', top: `${box.top}px`, right: '0', width: `${Math.max(box.right - 12, 0)}px`,
          maxHeight: `calc(100% - ${box.top + box.bottom}px)`, overflowY: 'auto', margin: '0', padding: '0 4px',
          listStyle: 'none', font: '12px sans-serif', boxSizing: 'border-box',
        });
        list.replaceChildren(...chart.data.datasets.map((set, index) => {
          const row = document.createElement('li');
          const swatch = document.createElement('span');
          Object.assign(swatch.style, { display: 'inline-block', width: '12px', height: '12px', marginRight: '6px',
            verticalAlign: 'middle', background: set.borderColor });
          row.append(swatch, document.createTextNode(set.label));
          row.title = set.label;
          Object.assign(row.style, { cursor: 'pointer', whiteSpace: 'nowrap', overflow: 'hidden',
            textOverflow: 'ellipsis', lineHeight: '18px',
            textDecoration: chart.isDatasetVisible(index) ? 'none' : 'line-through' });
          row.addEventListener('click', () => {
            chart.setDatasetVisibility(index, !chart.isDatasetVisible(index));
            chart.update();
          });
          return row;
        }));
      },
    };
  }

  // A plot-area padding as Wt's: the plot keeps that distance from the edges, the axes sized to
  // the left and bottom paddings (their labels drawn in them), the legend in the right one when
  // it has room for it. A side without padding is left to Chart.js.
  function placePlotArea(config) {
    const box = Object.assign({}, config.options.layout.padding);
    const scales = config.options.scales;
    const padding = { top: box.top, right: box.right, bottom: box.bottom, left: box.left };
    if (box.bottom > 0) {
      scales.x.afterFit = (scale) => { scale.height = box.bottom; };
      padding.bottom = 0;
    }
    if (box.left > 0) {
      scales.y.afterFit = (scale) => { scale.width = box.left; };
      padding.left = 0;
    }
    config.options.layout.padding = padding;
    const legend = config.options.plugins.legend;
    if (legend.display && box.right >= 60) {
      legend.display = false;
      config.plugins = (config.plugins || []).concat(listLegendPlugin(box));
    }
  }

  function prepare(config) {
    const extra = config.webui || {};
    delete config.webui;
    if (config.type === 'pie') return preparePie(config, extra);
    if (extra.plotArea) placePlotArea(config);
    const scales = config.options.scales;
    for (const [id, format] of Object.entries(extra.formats || {})) {
      const format_ = formatter(format);
      if (format_ && scales[id]) scales[id].ticks = Object.assign(scales[id].ticks || {}, { callback: format_ });
    }
    if (extra.dates) {
      const withTime = extra.dates === 'datetime';
      for (const set of config.data.datasets) for (const point of set.data) point.x = dateValue(point.x);
      // Without a point the axis has no dates to show (its 0 would read 1970-01-01).
      const empty = config.data.datasets.every((set) => set.data.length === 0);
      scales.x.ticks = Object.assign(scales.x.ticks || {},
        { callback: (value) => (empty ? '' : dateText(value, withTime)) });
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
