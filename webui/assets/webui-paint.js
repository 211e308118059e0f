// Painted widgets: replays the drawing commands of each <canvas data-paint> (see
// WPainter.h for the set) when it enters the page, and reports the size of painted
// widgets that take their size from the page (data-paint-measure). No eval.
(function () {
  'use strict';

  const images = new Map();  // url -> Promise of a loaded Image (null when it failed), oldest first
  const KEPT_IMAGES = 64;     // a repainted resource has a new URL each time

  function loadImage(url) {
    if (images.has(url)) {
      const kept = images.get(url);
      images.delete(url);
      images.set(url, kept);
    } else {
      if (images.size >= KEPT_IMAGES) images.delete(images.keys().next().value);
      images.set(url, new Promise((resolve) => {
        const image = new Image();
        image.onload = () => resolve(image);
        image.onerror = () => resolve(null);
        image.src = url;
      }));
    }
    return images.get(url);
  }

  function strokeAndFill(ctx, state) {
    if (state.brush) {
      ctx.fillStyle = state.brush;
      ctx.fill();
    }
    if (state.pen) ctx.stroke();
  }

  const TEXT_X = { left: 0, center: 0.5, right: 1 };
  const TEXT_Y = { top: 0, middle: 0.5, bottom: 1 };

  const draw = {
    reset(ctx) { ctx.setTransform(1, 0, 0, 1, 0, 0); },
    pen(ctx, state, color, width, dash) {
      state.pen = color;
      if (!color) return;
      ctx.strokeStyle = color;
      ctx.lineWidth = width;
      ctx.setLineDash(dash === 'dash' ? [3 * width, width] : dash === 'dot' ? [width, width] : []);
    },
    brush(ctx, state, color) { state.brush = color; },
    font(ctx, state, css) { ctx.font = css; },
    save(ctx, state) {
      state.stack.push({ pen: state.pen, brush: state.brush });
      ctx.save();
    },
    restore(ctx, state) {
      const saved = state.stack.pop();
      if (!saved) return;
      state.pen = saved.pen;
      state.brush = saved.brush;
      ctx.restore();
    },
    transform(ctx, state, a, b, c, d, e, f) { ctx.transform(a, b, c, d, e, f); },
    line(ctx, state, x1, y1, x2, y2) {
      if (!state.pen) return;
      ctx.beginPath();
      ctx.moveTo(x1, y1);
      ctx.lineTo(x2, y2);
      ctx.stroke();
    },
    polyline(ctx, state, points) {
      if (!state.pen || points.length < 4) return;
      ctx.beginPath();
      ctx.moveTo(points[0], points[1]);
      for (let i = 2; i + 1 < points.length; i += 2) ctx.lineTo(points[i], points[i + 1]);
      ctx.stroke();
    },
    rect(ctx, state, x, y, w, h) {
      ctx.beginPath();
      ctx.rect(x, y, w, h);
      strokeAndFill(ctx, state);
    },
    ellipse(ctx, state, x, y, w, h) {
      ctx.beginPath();
      ctx.ellipse(x + w / 2, y + h / 2, Math.abs(w / 2), Math.abs(h / 2), 0, 0, 2 * Math.PI);
      strokeAndFill(ctx, state);
    },
    text(ctx, state, x, y, w, h, horizontal, vertical, text) {
      ctx.fillStyle = state.pen || '#000000';
      ctx.textAlign = horizontal;
      ctx.textBaseline = vertical;
      ctx.fillText(text, x + w * (TEXT_X[horizontal] || 0), y + h * (TEXT_Y[vertical] || 0));
    },
    image(ctx, state, url, x, y, w, h, sx, sy, sw, sh, loaded) {
      const image = loaded.get(url);
      if (!image) return;
      if (sw < 0) ctx.drawImage(image, x, y, w, h);
      else ctx.drawImage(image, sx, sy, sw, sh, x, y, w, h);
    },
  };

  async function replay(canvas) {
    let commands;
    try {
      commands = JSON.parse(canvas.dataset.paint || '[]');
    } catch (error) {
      return;
    }
    const urls = [...new Set(commands.filter((c) => c[0] === 'image').map((c) => c[1]))];
    const loaded = new Map();
    for (const url of urls) loaded.set(url, await loadImage(url));
    const width = Number(canvas.dataset.width) || 0;
    const height = Number(canvas.dataset.height) || 0;
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    const ctx = canvas.getContext('2d');
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    const state = { pen: '#000000', brush: null, stack: [] };
    for (const [name, ...args] of commands) {
      const step = draw[name];
      if (step) step(ctx, state, ...args, loaded);
    }
    canvas.dataset.painted = '1';
  }

  // Widgets without a size of their own tell the server the size the page gave them.
  const reported = new Map();  // widget id -> "w,h"
  const resizes = new ResizeObserver((entries) => {
    for (const entry of entries) {
      const element = entry.target;
      if (!element.isConnected) {  // replaced by a newer drawing of the widget
        resizes.unobserve(element);
        continue;
      }
      const size = Math.round(element.clientWidth) + ',' + Math.round(element.clientHeight);
      if (!element.id || element.clientWidth === 0 || element.clientHeight === 0 || reported.get(element.id) === size)
        continue;
      reported.set(element.id, size);
      window.webui.emit(element, 'paintSize', Math.round(element.clientWidth), Math.round(element.clientHeight));
    }
  });

  function visit(node) {
    if (node.nodeType !== 1) return;
    const canvases = node.matches('canvas[data-paint]') ? [node] : node.querySelectorAll('canvas[data-paint]');
    for (const canvas of canvases) replay(canvas);
    const measured = node.matches('[data-paint-measure]') ? [node] : node.querySelectorAll('[data-paint-measure]');
    for (const element of measured) resizes.observe(element);
  }

  // Elements of the first page are taken once the page (and the glue) is ready.
  document.addEventListener('DOMContentLoaded', () => {
    visit(document.body);
    new MutationObserver((mutations) => {
      for (const mutation of mutations) for (const node of mutation.addedNodes) visit(node);
    }).observe(document.body, { childList: true, subtree: true });
  });
})();
