// The page canvas's drawing engine. The server drives it with named functions (webui.define)
// whose first argument is the canvas widget's id; each canvas keeps its state in the maps
// below under that id. The page is drawn on the kit's painted canvas "c" + id, the overlay
// (objects, buttons, toolbar, crosshair, magnifier) on a canvas "pl_c" + id laid over it.
// The operator's clicks, areas and button presses go back as texts on the widget's scripted
// signal "onMouseAreaSelectedSignal". When the kit draws the widget's element anew, the
// engine finds the new elements and draws again. No eval, no inline script.
(function () {
  'use strict';

  const cv_objs = {};       // id -> overlay objects
  const cv_sel_objs = {};   // id -> buttons of the last redraw
  const cv_objs_highl = {}; // id -> the highlight
  const img = {};           // id -> the page Image
  const words = {};         // id -> OCR words {t, ptrect}
  const g_canvas = {};      // id -> the painted canvas
  const pt_canvas = {};     // id -> the overlay canvas
  const cv_state = {};      // id -> zoom, offsets, sizes and the other attributes

  let cv_mouseDown = false;
  let cv_mouseDownEvt = null;
  let cv_mouseDownObj = '';
  let cv_mouseButton = 0;
  let last_tooltip_guid = '';
  let ttipfun = null;
  let resPrefix = 'qmv/';

  const SIGNAL = 'onMouseAreaSelectedSignal';
  const ICONS = {
    wait: '32x32/clock_forward.png', anchor: '32x32/anchor.png', props: '32x32/gearwheel.png',
    found: '32x32/ok.png', notfound: '32x32/error.png', tags: '32x32/tags.png', warning: '32x32/sign_warning.png',
    pin: '32x32/pin2.png', zoomw: '32x32/document_width.png', zoomh: '32x32/document_size.png',
    scrollL: '32x32/navigate_left2.png', scrollR: '32x32/navigate_right2.png', scrollT: '32x32/navigate_up2.png',
    scrollB: '32x32/navigate_down2.png', barrierT: 'csm32x32/navigate_up.png',
    barrierB: 'csm32x32/navigate_down.png', remove: '32x32/garbage_can.png', table: '32x32/table_selection_all.png',
    header: '32x32/document_header.png', footer: '32x32/document_footer.png', script: '32x32/scroll.png',
    split: '32x32/document_zip.png',
  };
  const icons = {};

  function cvQMV_P() { return resPrefix; }

  function preloadIcons() {
    if (Object.keys(icons).length) return;
    for (const [name, file] of Object.entries(ICONS)) {
      icons[name] = new Image();
      icons[name].src = cvQMV_P() + 'icons_o/' + file;
    }
  }

  // A page first shows fitted to its width (current_zoom 1).
  function state(id) {
    if (!cv_state[id]) {
      cv_state[id] = {
        zoom: 1, xoff: 0, yoff: 0, image_width: 0, image_height: 0, canvas_width: 0, canvas_height: 0,
        current_zoom: 1, cursorActive: '1', editmode: '0', cursortext: '', xres: 0, yres: 0,
        hover_guid_object: '', focussed: '', focussedidx: 0, xoff_dragstart: 0, yoff_dragstart: 0,
        waiting: true, word_caption: '', event: null,
      };
    }
    return cv_state[id];
  }

  // ---- elements ----

  function widgetOf(id) { return document.getElementById(id); }

  // The painted canvas and the overlay of the widget as the page holds them now; a widget
  // drawn anew gets a new overlay with its listeners.
  function attach(id) {
    const widget = widgetOf(id);
    const painted = document.getElementById('c' + id);
    if (!widget || !painted) return null;
    g_canvas[id] = painted;
    let overlay = document.getElementById('pl_c' + id);
    if (!overlay) {
      overlay = document.createElement('canvas');
      overlay.id = 'pl_c' + id;
      overlay.style.position = 'absolute';
      overlay.style.left = '0';
      overlay.style.top = '0';
      overlay.style.display = 'block';
      overlay.style.zIndex = window.getComputedStyle(widget).zIndex === 'auto' ? '1' : widget.style.zIndex;
      widget.appendChild(overlay);
      listen(id, overlay);
    }
    pt_canvas[id] = overlay;
    watchSize(id, widget);
    return overlay;
  }

  // The window or a panel beside the canvas changes its size: a fitted view (whole page, width
  // or sector) is fitted again, any other view is only drawn at the new size.
  const sizeWatch = {};
  function watchSize(id, widget) {
    if (sizeWatch[id] && sizeWatch[id].element === widget) return;
    if (sizeWatch[id]) sizeWatch[id].observer.disconnect();
    const observer = new ResizeObserver(() => {
      const s = state(id);
      if (widget.clientWidth === s.canvas_width && widget.clientHeight === s.canvas_height) return;
      if (s.current_zoom === 0 || s.current_zoom === 1 || s.current_zoom < 0) i_cvRestoreZoom(id);
      else schedule(id);
    });
    observer.observe(widget);
    sizeWatch[id] = { element: widget, observer: observer };
  }

  function i_cvGet_pt_canvas(id) {
    const overlay = pt_canvas[id];
    if (overlay && overlay.isConnected && g_canvas[id] === document.getElementById('c' + id)) return overlay;
    return attach(id);
  }

  // A kit redraw replaces the widget's element: draw again on the new one.
  new MutationObserver(() => {
    for (const id of Object.keys(cv_state)) {
      if (!pt_canvas[id] || !pt_canvas[id].isConnected || g_canvas[id] !== document.getElementById('c' + id)) {
        if (attach(id)) schedule(id);
      }
    }
  }).observe(document.documentElement, { childList: true, subtree: true });

  // ---- coordinates ----

  function cv_iconcr(id, size) {
    const xres = state(id).xres;
    return xres ? size / (200 / xres) : size;
  }

  function canvasPoint(overlay, event) {
    const box = overlay.getBoundingClientRect();
    return { x: event.clientX - box.left, y: event.clientY - box.top };
  }

  function imagePoint(id, event) {
    const s = state(id);
    const p = canvasPoint(pt_canvas[id], event);
    return { x: (p.x - s.xoff) / s.zoom, y: (p.y - s.yoff) / s.zoom };
  }

  function toCanvas(id, x, y) {
    const s = state(id);
    return { x: s.xoff + x * s.zoom, y: s.yoff + y * s.zoom };
  }

  function ptInRect(p, r) { return p.x > r.x && p.x < r.sx && p.y > r.y && p.y < r.sy; }

  function cursorOn(id) { return state(id).cursorActive !== '' && state(id).cursorActive !== undefined; }

  // The server's pan mode switches mouse work off with the text "false": a left drag then
  // moves the view instead of drawing an area.
  function panMode(id) { return state(id).cursorActive === 'false'; }

  // ---- redraw ----

  const pending = new Set();
  function schedule(id) {
    if (pending.has(id)) return;
    pending.add(id);
    requestAnimationFrame(() => {
      pending.delete(id);
      i_cvUpdate(id);
    });
  }

  function i_cvUpdate(id) { cvUpdate(id, null); }

  function sizeCanvases(id, painted, overlay) {
    const s = state(id);
    const widget = widgetOf(id);
    const width = widget ? widget.clientWidth : 0;
    const height = widget ? widget.clientHeight : 0;
    for (const canvas of [painted, overlay]) {
      if (canvas.width !== width) canvas.width = width;
      if (canvas.height !== height) canvas.height = height;
      canvas.style.width = width + 'px';
      canvas.style.height = height + 'px';
    }
    s.canvas_width = width;
    s.canvas_height = height;
  }

  // True while the canvas shows a loaded page image.
  function pageShown(id) {
    const image = img[id];
    return !state(id).waiting && !!image && image.complete && image.naturalWidth > 0;
  }

  function cvUpdate(id, event) {
    const overlay = i_cvGet_pt_canvas(id);
    const painted = g_canvas[id];
    if (!overlay || !painted) return;
    sizeCanvases(id, painted, overlay);
    const s = state(id);
    const ctx = painted.getContext('2d');
    ctx.clearRect(0, 0, painted.width, painted.height);
    const image = img[id];
    if (pageShown(id)) {
      ctx.imageSmoothingEnabled = true;
      ctx.imageSmoothingQuality = 'high';
      ctx.drawImage(image, s.xoff, s.yoff, image.naturalWidth * s.zoom, image.naturalHeight * s.zoom);
    } else if (s.loading && icons.wait && icons.wait.complete && icons.wait.naturalWidth) {
      // The clock only while a page is on its way: a canvas without a page shows nothing.
      ctx.drawImage(icons.wait, (painted.width - 32) / 2, (painted.height - 32) / 2, 32, 32);
    }
    cv_drawPageViewer_Javascript(id, overlay, event);
    drawMagnifier(id, overlay, event);
  }

  function cv_drawPageViewer_Javascript(id, overlay, event) {
    const ctx = overlay.getContext('2d');
    ctx.clearRect(0, 0, overlay.width, overlay.height);
    cv_sel_objs[id] = [];
    const s = state(id);
    const pointer = event ? canvasPoint(overlay, event) : null;
    s.hover_guid_object = pointer ? hoveredObject(id, pointer) : s.hover_guid_object;
    const objects = cv_objs[id] || [];
    for (const obj of objects) if (obj.t === '1') drawZone(id, ctx, obj, event);
    for (const obj of objects) if (obj.t === '14') drawTable(id, ctx, obj);
    for (const obj of objects) if (obj.t === '5') drawTrigger(id, ctx, obj, event);
    drawHighlight(id, ctx);
    // The zoom and scroll buttons act on a page: without one they would only clutter it.
    if (pageShown(id)) drawToolbar(id, ctx, pointer);
    const overToolbar = pointer && cv_sel_objs[id].some((b) => b.t === '13' && ptInRect(pointer, b.ptrect));
    if (pointer && !overToolbar && cursorOn(id)) drawCursor(id, ctx, pointer, event);
  }

  // ---- drawing helpers ----

  function button(id, t, pid, code, x, y, sx, sy, icon) {
    cv_sel_objs[id].push({ t: t, pid: pid, obj_code: code, i: '', icon: !!icon,
      ptrect: { x: x, y: y, sx: sx, sy: sy } });
  }

  function iconButton(id, ctx, name, t, pid, code, x, y, size, pointer, background) {
    let shown = size;
    if (pointer && ptInRect(pointer, { x: x, y: y, sx: x + size, sy: y + size })) shown = size + 4;
    if (background) {
      ctx.fillStyle = '#ffffff';
      ctx.fillRect(x, y, shown, shown);
    }
    const icon = icons[name];
    if (icon && icon.complete && icon.naturalWidth) ctx.drawImage(icon, x, y, shown, shown);
    button(id, t, pid, code, x, y, x + shown, y + shown, true);
  }

  // Labels follow the zoom but stay readable: never below 11 pixels.
  function label(ctx, text, x, y, size, colour, band) {
    const shown = Math.max(11, size);
    ctx.font = shown + 'px sans-serif';
    ctx.textBaseline = 'bottom';
    if (band) {
      ctx.fillStyle = band;
      ctx.fillRect(x, y - shown - 2, ctx.measureText(text).width + 4, shown + 4);
    }
    ctx.fillStyle = colour;
    ctx.fillText(text, x + (band ? 2 : 0), y);
  }

  function lastPointer(id, event) { return event ? canvasPoint(pt_canvas[id], event) : null; }

  // ---- zones (kind "1") ----

  function drawZone(id, ctx, obj, event) {
    const s = state(id);
    const a = toCanvas(id, obj.x, obj.y);
    const w = obj.sx * s.zoom, h = obj.sy * s.zoom;
    const hovered = s.hover_guid_object === obj.id;
    ctx.fillStyle = obj.focus ? 'rgba(255,255,160,0.45)' : obj.linkto ? 'rgba(173,216,230,0.45)'
      : 'rgba(224,255,255,0.55)';
    ctx.fillRect(a.x, a.y, w, h);
    ctx.strokeStyle = '#0000ff';
    ctx.lineWidth = hovered || obj.focus ? 3 : 1;
    ctx.strokeRect(a.x, a.y, w, h);
    // On a light band: the page's own print under it must not hide it.
    label(ctx, obj.lab, a.x, a.y - 2, cv_iconcr(id, 14) * s.zoom, '#008000', 'rgba(255,255,255,0.8)');
    if (!cursorOn(id) || !event) return;
    button(id, '1', obj.id, 'sel', a.x, a.y, a.x + w, a.y + h);
    if (s.editmode !== '1') return;
    const pointer = lastPointer(id, event);
    const size = cv_iconcr(id, 24) * s.zoom;
    if (String(obj.linktook) === '0') iconButton(id, ctx, 'warning', '15', obj.id, 'ocrp_trg_err', a.x, a.y, size, pointer);
    iconButton(id, ctx, 'anchor', '1', obj.id, 'trga', a.x, a.y + size, size, pointer);
    iconButton(id, ctx, 'props', '1', obj.id, 'ocrp', a.x + w - size, a.y, size, pointer);
  }

  // ---- triggers (kind "5") ----

  function foundRect(id, ctx, obj, hovered) {
    const a = toCanvas(id, obj.tx, obj.ty), b = toCanvas(id, obj.tsx, obj.tsy);
    ctx.fillStyle = hovered ? 'rgba(50,205,50,0.25)' : 'rgba(0,128,0,0.08)';
    ctx.fillRect(a.x, a.y, b.x - a.x, b.y - a.y);
    ctx.strokeStyle = hovered ? '#32cd32' : '#008000';
    ctx.lineWidth = hovered ? 2 : 1;
    ctx.strokeRect(a.x, a.y, b.x - a.x, b.y - a.y);
    return { a: a, b: b };
  }

  function connector(ctx, from, to) {
    ctx.strokeStyle = '#808080';
    ctx.lineWidth = 1;
    ctx.beginPath();
    ctx.moveTo(from.x, from.y);
    ctx.lineTo(to.x, to.y);
    ctx.stroke();
    ctx.fillStyle = '#808080';
    for (const p of [from, to]) {
      ctx.beginPath();
      ctx.arc(p.x, p.y, 3, 0, 2 * Math.PI);
      ctx.fill();
    }
  }

  function drawTrigger(id, ctx, obj, event) {
    if (!cursorOn(id)) return;
    const s = state(id);
    const a = toCanvas(id, obj.x, obj.y);
    const w = obj.sx * s.zoom, h = obj.sy * s.zoom;
    const size = cv_iconcr(id, 24) * s.zoom;
    const hovered = s.hover_guid_object === obj.id || obj.focus;
    const pointer = lastPointer(id, event);
    const pattern = obj.pat === true || String(obj.pat) === '1';
    if (obj.act !== 'hrefline' && !pattern) {
      ctx.strokeStyle = hovered ? '#00ff00' : 'rgba(0,160,0,0.5)';
      ctx.lineWidth = hovered ? 3 : 1;
      ctx.strokeRect(a.x, a.y, w, h);
    }
    if (s.editmode === '1' && !pattern && event) {
      iconButton(id, ctx, String(obj.stat) === '1' ? 'found' : 'notfound', '5', obj.id, 'sel', a.x - size, a.y - size,
        size, pointer);
      iconButton(id, ctx, 'props', '5', obj.id, 'trgp', a.x - size, a.y, size, pointer);
    }
    const found = String(obj.stat) === '1';
    if (pattern && String(obj.haszone) === '0') {
      drawPattern(id, ctx, obj, hovered, size, pointer);
    } else if (found && !pattern && ['splitfirstpage', 'splitlastpage', 'vbscript'].includes(obj.act)) {
      const r = foundRect(id, ctx, obj, hovered);
      drawIcon(ctx, obj.act === 'vbscript' ? 'script' : 'split', r.b.x, r.a.y - size, size);
    } else if (found && !pattern && obj.act === 'createfieldposlink') {
      const r = foundRect(id, ctx, obj, hovered);
      drawIcon(ctx, 'anchor', r.b.x, r.a.y - size, size);
      if (s.editmode === '1') button(id, '7', obj.id, 'trigger_anchor_zone', r.a.x, r.a.y, r.b.x, r.b.y);
      for (const zone of cv_objs[id] || []) {
        if (zone.t !== '1' || !String(zone.linkto || '').split('|').includes(obj.lab)) continue;
        connector(ctx, r.b, toCanvas(id, zone.x, zone.y + zone.sy));
      }
    } else if (obj.act === 'hrefline') {
      ctx.strokeStyle = hovered ? '#00ff00' : '#0000ff';
      ctx.lineWidth = hovered ? 2 : 1;
      ctx.beginPath();
      ctx.moveTo(0, a.y);
      ctx.lineTo(pt_canvas[id].width, a.y);
      ctx.stroke();
    } else if (found && (obj.tsx || obj.tsy)) {
      foundRect(id, ctx, obj, hovered);
    }
  }

  function drawIcon(ctx, name, x, y, size) {
    const icon = icons[name];
    if (icon && icon.complete && icon.naturalWidth) ctx.drawImage(icon, x, y, size, size);
  }

  function drawPattern(id, ctx, obj, hovered, size, pointer) {
    const s = state(id);
    const ta = toCanvas(id, obj.tx, obj.ty), tb = toCanvas(id, obj.tsx, obj.tsy);
    ctx.strokeStyle = String(obj.isAutoCorrected) === '1' ? '#ff0000' : '#ffd700';
    ctx.lineWidth = 1;
    ctx.strokeRect(ta.x, ta.y, tb.x - ta.x, tb.y - ta.y);
    drawIcon(ctx, 'tags', tb.x, ta.y - size, size);
    const pa = toCanvas(id, obj.px, obj.py), pb = toCanvas(id, obj.psx, obj.psy);
    ctx.strokeStyle = String(obj.ismaster) === '1' ? '#008000' : '#ffd700';
    ctx.lineWidth = hovered ? 2 : 1;
    ctx.strokeRect(pa.x, pa.y, pb.x - pa.x, pb.y - pa.y);
    button(id, '5', obj.id, 'selfield', pa.x, pa.y, pb.x, pb.y);
    if (obj.tx || obj.ty) connector(ctx, tb, { x: pa.x, y: (pa.y + pb.y) / 2 });
    const count = Number(obj.patrc) || 0;
    if (s.editmode === '1' && String(obj.curtype) === '1' && String(obj.ismaster) !== '1' && count > 0 && cursorOn(id))
      iconButton(id, ctx, 'pin', '12', obj.id, 'cvtozone', pb.x + size, pa.y, size, pointer);
    if (count > 0) iconButton(id, ctx, 'tags', '11', obj.id, 'showoptions', pb.x, pa.y, size, pointer);
  }

  // ---- capture tables (kind "14") ----

  function drawTable(id, ctx, obj) {
    if (!cursorOn(id)) return;
    const s = state(id);
    const a = toCanvas(id, obj.x, obj.y);
    const w = obj.sx * s.zoom, h = obj.sy * s.zoom, head = obj.head_sz * s.zoom;
    const edit = s.editmode === '1';
    const size = cv_iconcr(id, 32) * s.zoom;
    const pointer = s.event ? canvasPoint(pt_canvas[id], s.event) : null;
    ctx.fillStyle = 'rgba(255,215,0,0.5)';
    ctx.fillRect(a.x, a.y, w, head);
    ctx.strokeStyle = '#008080';
    ctx.lineWidth = 1;
    ctx.strokeRect(a.x, a.y, w, head);
    ctx.fillStyle = 'rgba(255,255,0,0.12)';
    ctx.fillRect(a.x, a.y + head, w, h - head);
    ctx.strokeStyle = '#0000ff';
    ctx.lineWidth = obj.focus ? 3 : 1;
    ctx.strokeRect(a.x, a.y, w, h);
    for (const [top, bottom, filled] of obj.rows || []) {
      const y1 = a.y + (top - obj.y) * s.zoom;
      if (filled) {
        ctx.fillStyle = 'rgba(152,251,152,0.35)';
        ctx.fillRect(a.x, y1, w, (bottom - top) * s.zoom);
      }
      ctx.strokeStyle = '#00ff7f';
      ctx.beginPath();
      ctx.moveTo(a.x, y1);
      ctx.lineTo(a.x + w, y1);
      ctx.stroke();
    }
    let left = a.x;
    (obj.cols || []).forEach(([colid, right, title, split, direction], index, cols) => {
      const x2 = a.x + right * s.zoom;
      if (!title) {
        ctx.fillStyle = 'rgba(188,143,143,0.35)';
        ctx.fillRect(left, a.y, x2 - left, h);
      }
      ctx.fillStyle = '#008080';
      ctx.textAlign = 'center';
      label(ctx, title, (left + x2) / 2, a.y + head - 2, cv_iconcr(id, 12) * s.zoom, '#008080');
      ctx.textAlign = 'left';
      if (edit && index < cols.length - 1) button(id, '9', obj.id, 'xgrid_col_move:' + colid, x2 - 2, a.y, x2 + 2, a.y + h);
      if (String(split) === '1') {
        drawIcon(ctx, String(direction) === '1' ? 'barrierT' : 'barrierB', x2 - size, a.y, size);
        if (edit) button(id, '9', obj.id, 'xgrid_col_line_split_toggle:' + colid, x2 - size, a.y, x2, a.y + size);
      }
      if (edit) {
        iconButton(id, ctx, 'remove', '9', obj.id, 'xgrid_col_remove:' + colid, x2 - 2 * size, a.y, size, pointer, true);
        button(id, '9', obj.id, 'xgrid_col_properties:' + colid, left, a.y, x2, a.y + head);
      }
      left = x2;
    });
    label(ctx, obj.lab, a.x, a.y + h + cv_iconcr(id, 14) * s.zoom + 4, cv_iconcr(id, 14) * s.zoom, '#008000', '#ffffff');
    if (edit) {
      button(id, '9', obj.id, 'xgrid_headmove', a.x, a.y + head - 4, a.x + w, a.y + head + 4);
      button(id, '9', obj.id, 'xgrid_footmove', a.x, a.y + h - 2, a.x + w, a.y + h + 2);
      button(id, '9', obj.id, 'xgrid_topmove', a.x, a.y - 2, a.x + w, a.y + 2);
      button(id, '9', obj.id, 'xgrid_rightmove', a.x + w - 2, a.y, a.x + w + 2, a.y + h);
      button(id, '9', obj.id, 'xgrid_leftmove', a.x - 2, a.y, a.x + 2, a.y + h);
      iconButton(id, ctx, String(obj.trgu) === '2' ? 'warning' : 'table', '9', obj.id, 'xgrid_props', a.x - size,
        a.y - size, size, pointer, true);
      iconButton(id, ctx, 'anchor', '9', obj.id, 'xgrid_start_left_trigger', a.x - size, a.y, size, pointer, true);
      iconButton(id, ctx, 'anchor', '9', obj.id, 'xgrid_start_upper_trigger', a.x + w / 2 - size / 2, a.y - size,
        size, pointer, true);
      iconButton(id, ctx, 'anchor', '9', obj.id, 'xgrid_stop_trigger', a.x + w / 2 - size / 2, a.y + h, size,
        pointer, true);
      iconButton(id, ctx, 'header', '9', obj.id, 'xgrid_upperlimit_trigger', a.x + w / 2 + size / 2, a.y - size,
        size, pointer, true);
      iconButton(id, ctx, 'footer', '9', obj.id, 'xgrid_lowerlimit_trigger', a.x + w / 2 + size / 2, a.y + h,
        size, pointer, true);
    }
    for (const [linked, px, py, from] of [[obj.trgu, obj.trgux, obj.trguy, { x: a.x + w / 2, y: a.y }],
      [obj.trgl, obj.trglx, obj.trgly, { x: a.x, y: a.y }],
      [obj.trglo, obj.trglox, obj.trgloy, { x: a.x + w / 2, y: a.y + h }]]) {
      if (String(linked) !== '1') continue;
      const to = toCanvas(id, px, py);
      ctx.strokeStyle = '#00008b';
      ctx.beginPath();
      ctx.moveTo(from.x, from.y);
      ctx.lineTo(to.x, to.y);
      ctx.stroke();
      dot(ctx, from, 5 * s.zoom, '#ffa500');
      dot(ctx, to, 1.5 * s.zoom, '#87ceeb');
    }
  }

  function dot(ctx, p, radius, colour) {
    ctx.fillStyle = colour;
    ctx.beginPath();
    ctx.arc(p.x, p.y, Math.max(1, radius), 0, 2 * Math.PI);
    ctx.fill();
  }

  // ---- highlight, toolbar, cursor, magnifier ----

  function drawHighlight(id, ctx) {
    const h = cv_objs_highl[id];
    if (!h || !h.text) return;
    const s = state(id);
    const a = toCanvas(id, h.tx, h.ty), b = toCanvas(id, h.tsx, h.tsy);
    ctx.fillStyle = 'rgba(255,215,0,0.25)';
    ctx.fillRect(a.x, a.y, b.x - a.x, b.y - a.y);
    ctx.strokeStyle = '#ffd700';
    ctx.lineWidth = 2;
    ctx.strokeRect(a.x, a.y, b.x - a.x, b.y - a.y);
    label(ctx, h.text, a.x, a.y + 1.1 * (b.y - a.y) + cv_iconcr(id, 14) * s.zoom, cv_iconcr(id, 14) * s.zoom,
      '#000080', '#ffffff');
  }

  function drawToolbar(id, ctx, pointer) {
    const s = state(id);
    const size = 24;
    iconButton(id, ctx, 'zoomh', '13', id, 'zoomh', 3, 3, size, pointer, true);
    iconButton(id, ctx, 'zoomw', '13', id, 'zoomw', 3 + size + 4, 3, size, pointer, true);
    const midY = (s.canvas_height - size) / 2, midX = (s.canvas_width - size) / 2;
    iconButton(id, ctx, 'scrollL', '13', id, 'scrollL', 0, midY, size, pointer, true);
    iconButton(id, ctx, 'scrollR', '13', id, 'scrollR', s.canvas_width - size, midY, size, pointer, true);
    iconButton(id, ctx, 'scrollT', '13', id, 'scrollT', midX, 0, size, pointer, true);
    iconButton(id, ctx, 'scrollB', '13', id, 'scrollB', midX, s.canvas_height - size, size, pointer, true);
  }

  function wordAt(id, p) {
    for (const word of words[id] || []) if (ptInRect(p, word.ptrect)) return word.t;
    return '';
  }

  function drawCursor(id, ctx, pointer, event) {
    const s = state(id);
    if (s.cursortext) label(ctx, s.cursortext, pointer.x + 32, pointer.y + 32 + 14, 14, '#000000', '#ffffff');
    const word = wordAt(id, imagePoint(id, event));
    s.word_caption = word;
    if (word) label(ctx, word, pointer.x, pointer.y + 48 + 16, 16, '#0000ff', '#ffffff');
    ctx.strokeStyle = '#000000';
    ctx.lineWidth = 1;
    ctx.beginPath();
    ctx.moveTo(0, pointer.y + 0.5);
    ctx.lineTo(pt_canvas[id].width, pointer.y + 0.5);
    ctx.moveTo(pointer.x + 0.5, 0);
    ctx.lineTo(pointer.x + 0.5, pt_canvas[id].height);
    ctx.stroke();
    if (cv_mouseDown && cv_mouseButton === 0 && cv_mouseDownEvt && !panMode(id)) {
      const start = canvasPoint(pt_canvas[id], cv_mouseDownEvt);
      ctx.fillStyle = 'rgba(0,191,225,0.5)';
      ctx.fillRect(start.x, start.y, pointer.x - start.x, pointer.y - start.y);
      ctx.strokeRect(start.x, start.y, pointer.x - start.x, pointer.y - start.y);
    }
  }

  function drawMagnifier(id, overlay, event) {
    const s = state(id);
    const image = img[id];
    if (!event || s.zoom >= 0.3 || s.waiting || !image || !image.naturalWidth) return;
    const p = imagePoint(id, event);
    const width = Math.min(image.naturalWidth, Math.floor(s.canvas_width / 2.1));
    const height = 64;
    const sx = Math.max(0, Math.min(image.naturalWidth - width, p.x - width / 2));
    const sy = Math.max(0, p.y - height / 2);
    const ctx = overlay.getContext('2d');
    ctx.drawImage(image, sx, sy, width, height, s.canvas_width - width, s.canvas_height - height, width, height);
  }

  // ---- hover ----

  function hoveredObject(id, pointer) {
    const s = state(id);
    const size = cv_iconcr(id, 24) * s.zoom;
    for (const obj of cv_objs[id] || []) {
      const a = toCanvas(id, obj.x, obj.y);
      if (obj.t === '1' && ptInRect(pointer, { x: a.x, y: a.y, sx: a.x + obj.sx * s.zoom, sy: a.y + obj.sy * s.zoom }))
        return obj.id;
      if ((obj.t === '5' || obj.t === '14') && ptInRect(pointer, { x: a.x - size, y: a.y - size, sx: a.x, sy: a.y }))
        return obj.id;
    }
    return '';
  }

  function obj_on_cursor(id, pointer) {
    for (const b of cv_sel_objs[id] || []) if (ptInRect(pointer, b.ptrect)) return b.pid;
    return '';
  }

  // ---- messages ----

  function send(id, text) {
    const widget = widgetOf(id);
    if (widget && window.webui) window.webui.emit(widget, SIGNAL, text);
  }

  // The canvas's own toolbar first, then the icons objects carry (drawn over their areas; of
  // two icons the one drawn last, on top), then the objects' areas: an area registered before
  // its icons must not hide them.
  function buttonAt(id, pointer) {
    const hit = (cv_sel_objs[id] || []).filter((b) => ptInRect(pointer, b.ptrect));
    return hit.find((b) => b.t === '13') || hit.findLast((b) => b.icon) || hit[0];
  }

  function lclick_check_opers(id, event) {
    const pointer = canvasPoint(pt_canvas[id], event);
    const b = buttonAt(id, pointer);
    if (!b) return false;
    const p = imagePoint(id, event);
    send(id, ['OBJOPER', b.pid, b.obj_code, b.t, event.clientX, event.clientY, p.x, p.y].join(','));
    return true;
  }

  function cancelTooltip() {
    if (ttipfun) clearTimeout(ttipfun);
    ttipfun = null;
  }

  function tooltipCheck(id, event) {
    const b = buttonAt(id, canvasPoint(pt_canvas[id], event));
    if (!b) {
      cancelTooltip();
      return;
    }
    const key = b.pid + '|' + b.obj_code + '|' + b.t;
    if (key === last_tooltip_guid) return;
    last_tooltip_guid = key;
    cancelTooltip();
    const text = ['TOOLTIP', b.t, b.pid, b.obj_code, event.clientX, event.clientY].join(',');
    ttipfun = setTimeout(() => {
      ttipfun = null;
      send(id, text);
    }, 500);
  }

  // ---- mouse ----

  // Mouse work is off while cursorActive compares loosely equal to false ("0" or empty; the
  // text "false" does not).
  function mouseOff(id) {
    // eslint-disable-next-line eqeqeq
    return state(id).cursorActive == false || !img[id] || state(id).waiting;
  }

  function listen(id, overlay) {
    overlay.addEventListener('contextmenu', (event) => event.preventDefault());
    overlay.addEventListener('wheel', (event) => {
      event.preventDefault();
      if (mouseOff(id)) return;
      const s = state(id);
      const p = canvasPoint(overlay, event);
      const ix = (p.x - s.xoff) / s.zoom, iy = (p.y - s.yoff) / s.zoom;
      s.zoom *= event.deltaY < 0 ? 1.1 : 0.9;
      s.current_zoom = 2;
      s.xoff = p.x - ix * s.zoom;
      s.yoff = p.y - iy * s.zoom;
      s.event = event;
      cvUpdate(id, event);
    }, { passive: false });
    overlay.addEventListener('mousedown', (event) => {
      if (mouseOff(id)) return;
      cancelTooltip();
      const s = state(id);
      s.xoff_dragstart = s.xoff;
      s.yoff_dragstart = s.yoff;
      cv_mouseDown = true;
      cv_mouseButton = event.button;
      cv_mouseDownEvt = event;
      cv_mouseDownObj = obj_on_cursor(id, canvasPoint(overlay, event));
      s.event = event;
      cvUpdate(id, event);
    });
    overlay.addEventListener('mousemove', (event) => {
      event.stopPropagation();
      const s = state(id);
      s.event = event;
      if (cv_mouseDown && (cv_mouseButton === 2 || (cv_mouseButton === 0 && panMode(id))) && cv_mouseDownEvt) {
        s.xoff = s.xoff_dragstart + (event.clientX - cv_mouseDownEvt.clientX);
        s.yoff = s.yoff_dragstart + (event.clientY - cv_mouseDownEvt.clientY);
      }
      cvUpdate(id, event);
      if (!cv_mouseDown) tooltipCheck(id, event);
    });
    overlay.addEventListener('mouseup', (event) => {
      if (!cv_mouseDown) return;
      cv_mouseDown = false;
      const press = cv_mouseDownEvt;
      cv_mouseDownEvt = null;
      const samePoint = press && press.clientX === event.clientX && press.clientY === event.clientY;
      if (samePoint && event.button === 0) {
        if (lclick_check_opers(id, press)) return;
        const p = imagePoint(id, press);
        send(id, 'LCLICK,' + p.x + ',' + p.y);
      } else if (samePoint && event.button === 2) {
        send(id, 'RCLICK,' + event.clientX + ',' + event.clientY);
      } else if (press && event.button === 0 && !panMode(id)) {
        const a = imagePoint(id, press), b = imagePoint(id, event);
        send(id, ['AREASEL', a.x, a.y, b.x, b.y].join(','));
      }
      cvUpdate(id, event);
    });
    overlay.addEventListener('mouseleave', () => {
      state(id).event = null;
      schedule(id);
    });
  }

  // ---- zoom ----

  function imageLoaded(id) { return state(id).image_width > 0 && !state(id).waiting; }

  function i_cvZoomWidth(id) {
    const s = state(id);
    s.current_zoom = 1;
    if (imageLoaded(id)) {
      sizeToWidget(id);
      s.zoom = s.canvas_width / s.image_width;
      s.xoff = 0;
      s.yoff = 0;
    }
    schedule(id);
  }

  function i_cvZoomAll(id) {
    const s = state(id);
    if (imageLoaded(id)) {
      sizeToWidget(id);
      if (s.image_width * (s.canvas_height / s.image_height) > s.canvas_width) {
        i_cvZoomWidth(id);
      } else {
        s.zoom = s.canvas_height / s.image_height;
        s.xoff = 0;
        s.yoff = 0;
      }
    }
    s.current_zoom = 0;
    schedule(id);
  }

  function sizeToWidget(id) {
    const widget = widgetOf(id);
    if (!widget) return;
    state(id).canvas_width = widget.clientWidth;
    state(id).canvas_height = widget.clientHeight;
  }

  function i_cvRestoreZoom(id) {
    const s = state(id);
    if (s.current_zoom === 0) i_cvZoomAll(id);
    else if (s.current_zoom === 1) i_cvZoomWidth(id);
    else if (s.current_zoom < 0) ZoomSector(id, String(-s.current_zoom));
    else schedule(id);
  }

  // A zoom asked for while the page's image still loads is made once it has loaded.
  function zoomLater(id, zoom, args) {
    const s = state(id);
    if (!s.loading) return false;
    s.pending_zoom = { zoom: zoom, args: args };
    return true;
  }

  function i_ZoomAreaPx(id, x, y, sx, sy) {
    if (zoomLater(id, i_ZoomAreaPx, [x, y, sx, sy])) return;
    const s = state(id);
    sizeToWidget(id);
    s.zoom = 1.2;
    while ((sx - x) * s.zoom > s.canvas_width / 2 && s.zoom > 0.05) s.zoom -= 0.05;
    s.xoff = s.canvas_width / 2 - ((x + sx) / 2) * s.zoom;
    s.yoff = s.canvas_height / 2 - ((y + sy) / 2) * s.zoom;
    schedule(id);
  }

  function i_ZoomAreaPx_ToWidth(id, x, y, sx, sy) {
    if (zoomLater(id, i_ZoomAreaPx_ToWidth, [x, y, sx, sy])) return;
    const s = state(id);
    sizeToWidget(id);
    if (s.image_width) s.zoom = s.canvas_width / s.image_width;
    s.xoff = 0;
    s.yoff = s.canvas_height / 2 - ((y + sy) / 2) * s.zoom;
    schedule(id);
  }

  // Sectors as on a numeric keypad: zoom factor (times the width's zoom), whether the view
  // starts at the image's half width, and at which third of its height (0, 1 or 2).
  const SECTORS = {
    7: [1.4, 0, 0], 8: [1.4, 1, 0], 4: [1.4, 0, 1], 5: [1.4, 1, 1], 1: [1.4, 0, 2], 2: [1.4, 1, 2],
    9: [1, 0, 0], 6: [1, 0, 1], 3: [1, 0, 2],
  };

  function ZoomSector(id, sector) {
    const s = state(id);
    sizeToWidget(id);
    const table = SECTORS[sector];
    if (table && s.image_width) {
      const [factor, half, third] = table;
      const W = s.image_width, H = s.image_height;
      s.zoom = factor * (s.canvas_width / W);
      s.xoff = half ? -(W / 2) * s.zoom : 0;
      s.yoff = third === 1 ? -(H / 3) * s.zoom : third === 2 ? -(H - H / 3) * s.zoom : 0;
      s.current_zoom = -Number(sector);
    } else {
      s.xoff = 0;
      s.yoff = 0;
    }
    schedule(id);
  }

  // ---- objects ----

  function replaceOrAppend(id, obj) {
    const list = cv_objs[id] || (cv_objs[id] = []);
    const at = list.findIndex((o) => o.id === obj.id);
    if (at < 0) {
      list.push(obj);
    } else {
      obj.focus = list[at].focus;
      list[at] = obj;
    }
  }

  function zone(idobj, objlabel, txt, x, y, sx, sy, linkto, linktook) {
    return { t: '1', id: idobj, lab: objlabel, txt: txt, x: x, y: y, sx: sx, sy: sy, focus: 0, linkto: linkto,
      linktook: linktook };
  }

  function trigger(args) {
    const [idobj, objlabel, txt, x, y, sx, sy, status, action, result, tx, ty, tsx, tsy, pat, px, py, psx, psy,
      haszone, patrescount, masterf, curtype, onpage, isAutoCorrected] = args;
    return { t: '5', id: idobj, lab: objlabel, txt: txt, x: x, y: y, sx: sx, sy: sy, stat: status, act: action,
      res: result, tx: tx, ty: ty, tsx: tsx, tsy: tsy, pat: String(pat) === '1' || pat === true, px: px, py: py,
      psx: psx, psy: psy, haszone: String(haszone), patrc: patrescount, ismaster: masterf, focus: 0, curtype: curtype,
      onpage: onpage, isAutoCorrected: String(isAutoCorrected) };
  }

  function select_object(id, idobj, selobj) {
    const s = state(id);
    let found = false;
    (cv_objs[id] || []).forEach((obj, index) => {
      obj.focus = obj.id === idobj ? 1 : 0;
      if (obj.focus) {
        found = true;
        s.focussed = idobj;
        s.focussedidx = index;
      }
    });
    if (!found) {
      s.focussed = '';
      s.focussedidx = 0;
    } else if (selobj === true || selobj === 'true') {
      send(id, 'OBJSEL,' + idobj);
    }
  }

  function ensure(id) {
    if (!cv_objs[id]) cv_objs[id] = [];
    if (!cv_sel_objs[id]) cv_sel_objs[id] = [];
    if (!img[id]) img[id] = new Image();
    if (!words[id]) words[id] = [];
    state(id);
  }

  // ---- the API the server calls ----

  const api = {
    cvCreate(id, prefix) {
      resPrefix = prefix || 'qmv/';
      preloadIcons();
      ensure(id);
      i_cvGet_pt_canvas(id);
      schedule(id);
    },
    cvUpdateView(id) { ensure(id); schedule(id); },
    cvZoomSector(id, sector) { ZoomSector(id, String(sector)); },
    cvZoomAreaPx_ToWidth(id, x, y, sx, sy) { i_ZoomAreaPx_ToWidth(id, x, y, sx, sy); },
    cvZoomAreaPx(id, x, y, sx, sy) { i_ZoomAreaPx(id, x, y, sx, sy); },
    cvZoomWidth(id) { i_cvZoomWidth(id); },
    cvZoomAll(id) { i_cvZoomAll(id); },
    cvRestoreZoom(id) { i_cvRestoreZoom(id); },
    cvLoadImage(id, imageurl, xres, yres) {
      ensure(id);
      const s = state(id);
      const image = new Image();
      image.onload = () => {
        if (img[id] !== image) return;  // a later page came first
        s.xoff = 0;
        s.yoff = 0;
        s.image_width = image.naturalWidth;
        s.image_height = image.naturalHeight;
        s.waiting = false;
        s.hover_guid_object = '';
        sizeToWidget(id);
        i_cvRestoreZoom(id);
        s.loading = false;
        const pending = s.pending_zoom;
        s.pending_zoom = null;
        if (pending) pending.zoom(id, ...pending.args);
      };
      image.onerror = () => {
        if (img[id] !== image) return;
        s.loading = false;
        s.pending_zoom = null;
        schedule(id);
      };
      img[id] = image;
      s.loading = true;
      s.pending_zoom = null;
      s.xres = Number(xres) || 0;
      s.yres = Number(yres) || 0;
      image.src = imageurl;
    },
    cvHOCRAddWord(id, text, x, y, sx, sy) {
      ensure(id);
      words[id].push({ t: text, ptrect: { x: x, y: y, sx: sx, sy: sy } });
    },
    cvCloseImage(id) {
      ensure(id);
      img[id] = new Image();
      state(id).waiting = true;
      state(id).image_width = 0;
      state(id).image_height = 0;
      schedule(id);
    },
    cvEditMode(id, allowsedit) { state(id).editmode = String(allowsedit); schedule(id); },
    cvSetMouseCursorText(id, desc) { state(id).cursortext = desc; },
    cvScrollImage(id, side) {
      const s = state(id);
      const step = (s.image_height / 10) * s.zoom;
      if (side === 'L') s.xoff += step;
      else if (side === 'R') s.xoff -= step;
      else if (side === 'T') s.yoff += step;
      else if (side === 'B') s.yoff -= step;
      schedule(id);
    },
    setMouseCursorActive(id, active) { state(id).cursorActive = String(active); },
    cvClearAll(id) {
      cancelTooltip();
      cv_objs[id] = [];
      cv_sel_objs[id] = [];
      words[id] = [];
    },
    cvClearObjects(id) {
      cv_objs[id] = [];
      cv_sel_objs[id] = [];
    },
    cvSelectItem(id, idobj, selobj) { select_object(id, idobj, selobj); schedule(id); },
    ResetTooltip(id) { last_tooltip_guid = ''; },
    RemoveObject(id, idobj) {
      const list = cv_objs[id] || [];
      const at = list.findIndex((o) => o.id === idobj);
      if (at >= 0) list.splice(at, 1);
      schedule(id);
    },
    cvHighLightRectPx(id, text, tx, ty, tsx, tsy, cursorpos) {
      cv_objs_highl[id] = { text: text, tx: tx, ty: ty, tsx: tsx, tsy: tsy, cursorpos: cursorpos };
      schedule(id);
    },
    AddDataGridObject(id, idobj, title, x, y, sx, sy, rows, head_sz, cols, trgu, trgux, trguy, trgl, trglx, trgly,
      trglo, trglox, trgloy) {
      ensure(id);
      cv_objs[id].push({ t: '14', id: idobj, lab: title, x: x, y: y, sx: sx, sy: sy, rows: rows, head_sz: head_sz,
        cols: cols, trgu: trgu, trgux: trgux, trguy: trguy, trgl: trgl, trglx: trglx, trgly: trgly, trglo: trglo,
        trglox: trglox, trgloy: trgloy, focus: 0 });
    },
    AddTriggerObject(id, ...args) { ensure(id); cv_objs[id].push(trigger(args)); },
    UpdateTriggerObject(id, ...args) { ensure(id); replaceOrAppend(id, trigger(args)); schedule(id); },
    AddDataZoneObject(id, ...args) { ensure(id); cv_objs[id].push(zone(...args)); },
    UpdateDataZoneObject(id, ...args) { ensure(id); replaceOrAppend(id, zone(...args)); schedule(id); },
  };
  for (const [name, fn] of Object.entries(api)) window.webui.define(name, fn);

  // What tests read of a canvas: its state, objects, words, buttons and highlight.
  window.qmk_imagew_canvas_engine = {
    state: (id) => Object.assign({}, cv_state[id], { event: undefined, pending_zoom: undefined }),
    objects: (id) => (cv_objs[id] || []).slice(),
    words: (id) => (words[id] || []).slice(),
    buttons: (id) => (cv_sel_objs[id] || []).slice(),
    highlight: (id) => Object.assign({}, cv_objs_highl[id]),
    image: (id) => (img[id] ? img[id].src : ''),
  };
})();
