// The kit's browser glue: adds the page token, the acknowledgement and the form values to
// every event request htmx sends, applies the numbered update batches strictly in order,
// runs the closed set of glue commands, and reports internal-path changes. No eval.
(function () {
  'use strict';

  const meta = (name) => {
    const element = document.querySelector('meta[name="' + name + '"]');
    return element ? element.content : '';
  };

  const state = {
    page: meta('webui-page'),
    token: meta('webui-token'),
    base: meta('webui-base') || '/',    // the kit's routes
    entry: meta('webui-entry') || '/',  // the application's path; internal paths follow it
    last: 0,             // sequence of the last applied batch
    parked: new Map(),   // batches that arrived before their predecessor
    gapTimer: null,
    dead: false,
    source: null,        // the push stream while updates are enabled
    timers: new Map(),   // timer element id -> { gen, handle, repeat }
  };
  const functions = {};
  const GAP_WAIT_MS = 1500;
  const BUSY_RETRY_MS = 500;

  function isOurRequest(detail) {
    return detail.elt && detail.elt.hasAttribute && detail.elt.hasAttribute('data-ev');
  }

  // Sends an event that belongs to no widget (path, sync, resync, scripted signals).
  function sendSpecial(parameters) {
    const sync = document.getElementById('webui-sync');
    if (!sync || state.dead) return;
    htmx.trigger(sync, 'webui:sync', { webui: parameters });
  }

  function valueOf(element) {
    if (element.type === 'checkbox') return element.indeterminate ? 'i' : (element.checked ? '1' : '0');
    return element.value;
  }

  // An item view's cell under the event: its row, column and the layout generation drawn.
  function addCellDetails(parameters, target, widgetElement) {
    if (!target || !target.closest) return;
    const cell = target.closest('[data-c]');
    const row = target.closest('[data-r]');
    if (cell && widgetElement.contains(cell)) parameters._col = cell.dataset.c;
    if (row && widgetElement.contains(row)) parameters._row = row.dataset.r;
    if (widgetElement.dataset.lg) parameters._lg = widgetElement.dataset.lg;
    if (target.closest('[data-chk]')) parameters._chk = '1';
  }

  // Coordinates are the page's and the widget's own (not those of a child under the mouse).
  function addEventDetails(parameters, event, widgetElement) {
    if (!event) return;
    if (event.type === 'scroll') {
      parameters._st = String(Math.round(widgetElement.scrollTop));
      parameters._ch = String(widgetElement.clientHeight);
      parameters._sl = String(Math.round(widgetElement.scrollLeft));
      parameters._cw = String(widgetElement.clientWidth);
    }
    addCellDetails(parameters, event.target, widgetElement);
    if (typeof event.pageX === 'number') {
      const box = widgetElement.getBoundingClientRect();
      parameters._x = String(Math.round(event.pageX));
      parameters._y = String(Math.round(event.pageY));
      parameters._wx = String(Math.round(event.clientX - box.left));
      parameters._wy = String(Math.round(event.clientY - box.top));
      parameters._b = String(event.button || 0);
    }
    const keys = event.detail && event.detail.keyEvent;
    const source = keys || event;
    if (typeof source.keyCode === 'number') {
      parameters._k = String(source.keyCode);
      parameters._c = String(source.charCode || 0);
    }
    if (source.shiftKey) parameters._shift = '1';
    if (source.ctrlKey) parameters._ctrl = '1';
    if (source.altKey) parameters._alt = '1';
    if (source.metaKey) parameters._meta = '1';
  }

  // Every widget event is sent from #webui-sync, which is never replaced: htmx drops a
  // queued request whose element left the page (and then stalls the queue behind it), and
  // a reply often re-renders the very element of the next event. The event's details
  // are taken now; the form values when the request actually goes.
  document.addEventListener('htmx:confirm', (event) => {
    const elt = event.detail.elt;
    if (!elt.hasAttribute || !elt.hasAttribute('data-ev') || elt.id === 'webui-sync') return;
    event.preventDefault();
    const trigger = event.detail.triggeringEvent;
    const parameters = { _w: elt.id, _s: trigger ? trigger.type : 'click' };
    addEventDetails(parameters, trigger, elt);
    sendSpecial(parameters);
  });

  document.addEventListener('htmx:configRequest', (event) => {
    const detail = event.detail;
    if (!isOurRequest(detail)) return;
    if (state.dead) {
      event.preventDefault();
      return;
    }
    detail.headers['X-Webui-Page'] = state.page;
    detail.headers['X-Webui-Token'] = state.token;
    detail.headers['X-Webui-Ack'] = String(state.last);
    const parameters = detail.parameters;
    const trigger = detail.triggeringEvent;
    const special = (trigger && trigger.detail && trigger.detail.webui) || { _s: 'sync' };
    for (const [name, value] of Object.entries(special)) parameters[name] = value;
    // Every event carries the current value of every form field, as Wt does.
    for (const field of document.querySelectorAll('[data-wv]')) parameters['v.' + field.dataset.wv] = valueOf(field);
  });

  document.addEventListener('htmx:beforeSwap', (event) => {
    const detail = event.detail;
    if (!isOurRequest(detail)) return;
    detail.shouldSwap = false;
    detail.isError = false;
    const status = detail.xhr.status;
    if (status === 200) return receive(detail.serverResponse);
    if (status === 204 && detail.xhr.getResponseHeader('X-Webui-Busy')) {
      document.body.classList.add('webui-busy');
      setTimeout(() => sendSpecial({ _s: 'sync' }), BUSY_RETRY_MS);
      return;
    }
    if (status === 403) return stop('This page is no longer valid. Please reload it.');
    if (status === 400) console.warn('webui: request refused as malformed');
  });

  // Splits a reply into its batches: each starts with its <template id="webui-batch">.
  function receive(text) {
    document.body.classList.remove('webui-busy');
    const holder = document.createElement('template');
    holder.innerHTML = text;
    let batch = null;
    const batches = [];
    for (const node of Array.from(holder.content.childNodes)) {
      if (node.nodeType === 1 && node.tagName === 'TEMPLATE' && node.id === 'webui-batch') {
        batch = {
          seq: Number(node.dataset.seq),
          reset: node.hasAttribute('data-reset'),
          commands: JSON.parse(node.content.textContent || '[]'),
          html: '',
        };
        batches.push(batch);
      } else if (batch && node.nodeType === 1) {
        batch.html += node.outerHTML;
      }
    }
    batches.forEach(offer);
  }

  // The order rule: apply only the next batch; drop replays; park what comes early.
  function offer(batch) {
    if (batch.reset || batch.seq === state.last + 1) {
      apply(batch);
      drainParked();
    } else if (batch.seq > state.last + 1) {
      state.parked.set(batch.seq, batch);
      if (!state.gapTimer) state.gapTimer = setTimeout(askResync, GAP_WAIT_MS);
    }
  }

  function drainParked() {
    for (const seq of Array.from(state.parked.keys())) if (seq <= state.last) state.parked.delete(seq);
    while (state.parked.has(state.last + 1)) {
      const next = state.parked.get(state.last + 1);
      state.parked.delete(state.last + 1);
      apply(next);
    }
    if (state.parked.size === 0 && state.gapTimer) {
      clearTimeout(state.gapTimer);
      state.gapTimer = null;
    }
  }

  function askResync() {
    state.gapTimer = null;
    if (state.parked.size > 0) sendSpecial({ _s: 'resync' });
  }

  // A select drawn without a current item shows none (the browser would choose the first).
  function clearUnchosen() {
    for (const select of document.querySelectorAll('select[data-none]')) {
      select.selectedIndex = -1;
      select.removeAttribute('data-none');
    }
  }

  function apply(batch) {
    if (batch.html) htmx.swap(document.body, batch.html, { swapStyle: 'none' });
    clearUnchosen();
    state.last = batch.seq;
    armTimers();
    for (const command of batch.commands) run(command);
  }

  // Timers are hidden elements with data-timer (ms), data-gen and data-repeat. A tick goes
  // out as an ordinary event with its generation, carrying every form value; the server
  // drops ticks of an older generation.
  function clearTimer(timer) {
    if (timer.repeat) clearInterval(timer.handle);
    else clearTimeout(timer.handle);
  }

  function armTimers() {
    const seen = new Set();
    for (const element of document.querySelectorAll('#webui-timers [data-timer]')) {
      const id = element.id;
      const gen = element.dataset.gen;
      seen.add(id);
      const existing = state.timers.get(id);
      if (existing && existing.gen === gen) continue;
      if (existing) clearTimer(existing);
      const repeat = element.dataset.repeat === '1';
      const fire = () => {
        const now = document.getElementById(id);
        if (!now || now.dataset.gen !== gen) return;
        sendSpecial({ _w: id, _s: 'timeout', _g: gen });
      };
      const delay = Math.max(0, Number(element.dataset.timer) || 0);
      const handle = repeat ? setInterval(fire, delay) : setTimeout(fire, delay);
      state.timers.set(id, { gen, handle, repeat });
    }
    for (const [id, timer] of state.timers) {
      if (seen.has(id)) continue;
      clearTimer(timer);
      state.timers.delete(id);
    }
  }

  // Server push: an EventSource only while the application has updates enabled. Each
  // message is one batch with its sequence as id; the browser sends Last-Event-ID when it
  // reconnects and the server replays what came after it.
  function openPush() {
    if (state.source || state.dead) return;
    const source = new EventSource(state.base + '_push?p=' + encodeURIComponent(state.page));
    source.onmessage = (event) => receive(event.data);
    state.source = source;
  }

  function closePush() {
    if (!state.source) return;
    state.source.close();
    state.source = null;
  }

  function stop(message) {
    state.dead = true;
    closePush();
    for (const timer of state.timers.values()) clearTimer(timer);
    state.timers.clear();
    if (message) showError(message);
  }

  function showError(message) {
    const box = document.getElementById('webui-error');
    if (!box) return;
    box.textContent = message;
    box.hidden = false;
  }

  function focusable(element) {
    if (element.matches('input,select,textarea,button,a[href]')) return element;
    return element.querySelector('input,select,textarea,button,a[href]') || element;
  }

  const commands = {
    focus(id) {
      const element = document.getElementById(id);
      if (element) focusable(element).focus();
    },
    select(id, start, end) {
      const element = document.getElementById(id);
      if (element && element.setSelectionRange) element.setSelectionRange(start, end);
    },
    push(url) { history.pushState({ webui: true }, '', url); },
    replace(url) { history.replaceState({ webui: true }, '', url); },
    title(text) { document.title = text; },
    open(url, target) {
      if (!target || target === '_self') window.location.assign(url);
      else window.open(url, target, 'noopener');
    },
    reload() { window.location.reload(); },
    token(token) {
      state.token = token;
      const tag = document.querySelector('meta[name="webui-token"]');
      if (tag) tag.content = token;
    },
    quit(message) { stop(message); },
    error(message) { showError(message); },
    css(url, media) {
      if (document.querySelector('link[rel="stylesheet"][href="' + CSS.escape(url) + '"]')) return;
      const link = document.createElement('link');
      link.rel = 'stylesheet';
      link.href = url;
      link.media = media || 'all';
      document.head.appendChild(link);
    },
    require(url) {
      if (document.querySelector('script[src="' + CSS.escape(url) + '"]')) return;
      const script = document.createElement('script');
      script.src = url;
      // The commands after it (calls of the functions it defines) wait until it has run.
      loading.scripts += 1;
      script.onload = script.onerror = () => {
        loading.scripts -= 1;
        runWaiting();
      };
      document.head.appendChild(script);
    },
    call(name, args) {
      const fn = functions[name];
      if (fn) fn.apply(null, Array.isArray(args) ? args : [args]);
      else console.warn('webui: no script function ' + name);
    },
    sync() { sendSpecial({ _s: 'sync' }); },
    'push-on'() { openPush(); },
    'push-off'() { closePush(); },
  };

  // Scripts loading for a require, and the commands that came after it, in order.
  const loading = { scripts: 0, waiting: [] };

  function runWaiting() {
    while (loading.scripts === 0 && loading.waiting.length) execute(loading.waiting.shift());
  }

  function execute(command) {
    const [name, ...args] = command;
    const handler = commands[name];
    if (handler) handler.apply(null, args);
  }

  function run(command) {
    if (loading.scripts > 0) loading.waiting.push(command);
    else execute(command);
  }

  // Key filters would need eval in hx-trigger, so keys become custom events on elements
  // that ask for them (data-keys): the target and each such ancestor, as keys bubble. An
  // element whose data-keystop names a key keeps it from its ancestors (a cell editor's
  // Enter and Escape end the edit, not the dialog around it).
  function dispatchKey(event, names) {
    let element = event.target.closest && event.target.closest('[data-keys]');
    const stopped = new Set();
    while (element) {
      const wanted = element.dataset.keys.split(' ');
      for (const name of names) {
        if (!stopped.has(name) && wanted.includes(name))
          element.dispatchEvent(new CustomEvent('webui:' + name, { detail: { keyEvent: event } }));
      }
      for (const name of (element.dataset.keystop || '').split(' ')) if (name) stopped.add(name);
      element = element.parentElement && element.parentElement.closest('[data-keys]');
    }
  }
  document.addEventListener('keydown', (event) => {
    const names = ['keydown'];
    if (event.key === 'Enter') names.push('enter');
    if (event.key === 'Escape') names.push('escape');
    dispatchKey(event, names);
  });
  document.addEventListener('keyup', (event) => dispatchKey(event, ['keyup']));
  document.addEventListener('keypress', (event) => dispatchKey(event, ['keypress']));

  // Forms in templates never submit; the server handles everything through events.
  document.addEventListener('submit', (event) => event.preventDefault());

  // Widgets marked data-noctx="1" (preventBrowserContextMenu) keep the browser's own menu off
  // a right-click; the event still reaches the page's own listeners.
  document.addEventListener('contextmenu', (event) => {
    if (event.target.closest && event.target.closest('[data-noctx="1"]')) event.preventDefault();
  });

  function internalPathOfLocation() {
    const query = new URLSearchParams(window.location.search).get('_');
    if (query) return query;
    const path = window.location.pathname;
    return path.startsWith(state.entry) ? '/' + path.substring(state.entry.length) : path;
  }

  document.addEventListener('click', (event) => {
    const anchor = event.target.closest && event.target.closest('a[data-path]');
    if (!anchor || event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey) return;
    event.preventDefault();
    history.pushState({ webui: true }, '', anchor.href);
    sendSpecial({ _s: 'path', _path: anchor.dataset.path });
  });
  window.addEventListener('popstate', () => sendSpecial({ _s: 'path', _path: internalPathOfLocation() }));

  window.addEventListener('pagehide', () => {
    if (state.dead || !navigator.sendBeacon) return;
    navigator.sendBeacon(state.base + '_bye', new URLSearchParams({ page: state.page, token: state.token }));
  });

  // The public face for our own static scripts: named functions and scripted signals.
  window.webui = {
    define(name, fn) { functions[name] = fn; },
    emit(element, signal, ...args) {
      const parameters = { _w: typeof element === 'string' ? element : element.id, _s: 'js:' + signal };
      args.forEach((value, index) => { parameters['_a' + index] = String(value); });
      sendSpecial(parameters);
    },
    // For requests our scripts send themselves (uploads): what identifies them, and the
    // reply fed through the order rule like any other.
    identity() { return { base: state.base, page: state.page, token: state.token, ack: String(state.last) }; },
    receive(text) { receive(text); },
  };

  // The media player's commands: the player's first audio or video element.
  function mediaOf(id) {
    const element = document.getElementById(id);
    return element && element.querySelector('video, audio');
  }
  window.webui.define('media.play', (id) => { const media = mediaOf(id); if (media) media.play().catch(() => {}); });
  window.webui.define('media.pause', (id) => { const media = mediaOf(id); if (media) media.pause(); });
  window.webui.define('media.stop', (id) => {
    const media = mediaOf(id);
    if (!media) return;
    media.pause();
    media.currentTime = 0;
  });

  document.addEventListener('DOMContentLoaded', () => {
    const init = document.getElementById('webui-init');
    clearUnchosen();
    if (!init) return;
    armTimers();
    for (const command of JSON.parse(init.content.textContent || '[]')) run(command);
  });
})();
