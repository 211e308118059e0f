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
    lastActs: 0,         // the person's acts when the last answered event happened
    values: null,        // the sent and held form values of the batch being applied
    commandBatch: null,  // the batch whose commands run now
    source: null,        // the push stream while updates are enabled
    timers: new Map(),   // timer element id -> { gen, handle, repeat }
  };
  const functions = {};
  const GAP_WAIT_MS = 1500;
  const BUSY_RETRY_MS = 500;

  // The kit's own texts for the page, in the session's language.
  const texts = Object.assign({
    offline: 'The server cannot be reached. What you type is kept and sent when it answers again.',
    unsent: 'The server no longer knows this page: what you did since it was last reached could not be sent. Please reload the page.',
    invalid: 'This page is no longer valid. Please reload it.',
  }, JSON.parse(meta('webui-texts') || '{}'));

  // ---- What the person does ----
  // Every key press, mouse press and input counts as an act. A reply may move the focus
  // only when the person has not acted since the event it answers happened, so a focus
  // the server sets never pulls a typist out of the field they have moved on to.
  const acts = { count: 0 };
  // Where each key held down was pressed: its release belongs to that element alone.
  const pressedOn = new Map();
  const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock']);
  window.addEventListener('keydown', (event) => {
    if (!event.isTrusted) return;
    if (!MODIFIERS.has(event.key)) acts.count += 1;
    if (!event.repeat || !pressedOn.has(event.code)) pressedOn.set(event.code, event.target);
  }, true);
  // A release whose press happened on another element (the press acted and moved the
  // focus, or came before this page had it) reaches no handler: one press, one action.
  window.addEventListener('keyup', (event) => {
    if (!event.isTrusted) return;
    const origin = pressedOn.get(event.code);
    pressedOn.delete(event.code);
    if (origin !== event.target) event.webuiStray = true;
  }, true);
  window.addEventListener('mousedown', (event) => { if (event.isTrusted) acts.count += 1; }, true);
  window.addEventListener('input', (event) => { if (event.isTrusted) acts.count += 1; }, true);
  window.addEventListener('blur', () => pressedOn.clear());

  // ---- Events to the server ----
  // One request in flight and the events behind it waiting in order, as Wt's client does.
  // Each event is numbered, so that one sent again after a lost connection runs once.
  const RETRY_FIRST_MS = 500;
  const RETRY_MOST_MS = 8000;
  const outgoing = {
    waiting: [],     // events not yet sent: { parameters, number, acts }
    inflight: null,  // { event, sent: Map(form id -> value) }
    number: 0,
    retryMs: RETRY_FIRST_MS,
    retryTimer: null,
    offline: false,  // the server could not be reached; the page says so
    wasOffline: false,
  };
  // The form values that went with the last request: what the server has seen of each field.
  let lastSent = new Map();

  function valueOf(element) {
    if (element.type === 'checkbox') return element.indeterminate ? 'i' : (element.checked ? '1' : '0');
    if (element.type === 'radio') return element.checked ? '1' : '0';
    return element.value;
  }

  // Every event carries the current value of every form field, as Wt does.
  function formValues() {
    const values = new Map();
    for (const field of document.querySelectorAll('[data-wv]')) values.set(field.dataset.wv, valueOf(field));
    return values;
  }

  // Queues an event: its details now, the form values when it is sent. What the fields held
  // when the person acted is kept beside it, for the reply's values (see `keptValue`).
  function sendSpecial(parameters) {
    if (state.dead) return;
    outgoing.number += 1;
    outgoing.waiting.push({ parameters, number: outgoing.number, acts: acts.count, held: formValues() });
    pump();
  }

  function pump() {
    if (outgoing.inflight || outgoing.retryTimer || state.dead || outgoing.waiting.length === 0) return;
    send(outgoing.waiting.shift());
  }

  function send(event) {
    const sent = formValues();
    const body = new URLSearchParams();
    for (const [name, value] of Object.entries(event.parameters)) body.append(name, value);
    body.append('_n', String(event.number));
    for (const [id, value] of sent) body.append('v.' + id, value);
    const request = new XMLHttpRequest();
    request.open('POST', state.base + '_ev');
    request.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');
    request.setRequestHeader('X-Webui-Page', state.page);
    request.setRequestHeader('X-Webui-Token', state.token);
    request.setRequestHeader('X-Webui-Ack', String(state.last));
    outgoing.inflight = { event, sent };
    lastSent = sent;
    document.documentElement.classList.add('webui-inflight');
    request.onload = () => answered(request);
    request.onerror = unreachable;
    request.onabort = unreachable;
    request.send(body.toString());
  }

  function settle() {
    const done = outgoing.inflight;
    outgoing.inflight = null;
    document.documentElement.classList.remove('webui-inflight');
    return done;
  }

  function answered(request) {
    const status = request.status;
    if (status === 0 || status === 502 || status === 503 || status === 504) return unreachable();
    const done = settle();
    reachable();
    if (status === 200) receive(request.responseText, done);
    else if (status === 204 && request.getResponseHeader('X-Webui-Busy')) waitForBusyPage();
    else if (status === 403) return stop(texts.invalid);
    else if (status === 410) return expired();
    else console.warn('webui: event refused with ' + status);
    pump();
  }

  // The event was taken but the page's handler still runs: its reply rides on the next
  // request, so one goes soon unless another event goes first.
  function waitForBusyPage() {
    document.body.classList.add('webui-busy');
    setTimeout(() => {
      if (outgoing.waiting.length === 0 && !outgoing.inflight) sendSpecial({ _s: 'sync' });
    }, BUSY_RETRY_MS);
  }

  // The server did not answer: the event goes back to the front of the line and is sent
  // again, later and later, until the server answers; the page says so meanwhile.
  function unreachable() {
    const done = settle();
    if (state.dead) return;
    if (done) outgoing.waiting.unshift(done.event);
    outgoing.offline = true;
    outgoing.wasOffline = true;
    showOffline(true);
    outgoing.retryTimer = setTimeout(() => {
      outgoing.retryTimer = null;
      pump();
    }, outgoing.retryMs);
    outgoing.retryMs = Math.min(outgoing.retryMs * 2, RETRY_MOST_MS);
  }

  function reachable() {
    outgoing.retryMs = RETRY_FIRST_MS;
    if (!outgoing.offline) return;
    outgoing.offline = false;
    showOffline(false);
  }

  // A page the server no longer knows is loaded again, unless what the person did while
  // the server was away could not be sent: then the page says so and keeps what it shows.
  function expired() {
    if (outgoing.wasOffline || outgoing.waiting.length > 0) return stop(texts.unsent);
    state.dead = true;
    window.location.reload();
  }

  function showOffline(shown) {
    let box = document.getElementById('webui-offline');
    if (!box && shown) {
      box = document.createElement('div');
      box.id = 'webui-offline';
      box.className = 'webui-offline alert alert-warning';
      box.setAttribute('role', 'status');
      box.textContent = texts.offline;
      document.body.appendChild(box);
    }
    if (box) box.hidden = !shown;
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

  // Widget events come through htmx's triggers and go out through the queue above; the
  // details are taken now, when the person acts.
  document.addEventListener('htmx:confirm', (event) => {
    const elt = event.detail.elt;
    if (!elt.hasAttribute || !elt.hasAttribute('data-ev')) return;
    event.preventDefault();
    const trigger = event.detail.triggeringEvent;
    const keys = trigger && trigger.detail && trigger.detail.keyEvent;
    if ((keys && keys.webuiStray) || (trigger && trigger.webuiStray)) return;
    const parameters = { _w: elt.id, _s: trigger ? trigger.type : 'click' };
    addEventDetails(parameters, trigger, elt);
    sendSpecial(parameters);
  });

  // Splits a reply into its batches: each starts with its <template id="webui-batch">.
  // `done` is the event request the text answers (none for pushed batches): the person's
  // acts since that event decide whether its focus changes still apply.
  function receive(text, done) {
    document.body.classList.remove('webui-busy');
    const since = done ? done.event.acts : state.lastActs;
    if (done) state.lastActs = done.event.acts;
    const values = done ? { sent: done.sent, held: done.event.held } : { sent: lastSent, held: new Map() };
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
          acts: since,
          values,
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
    const focus = focusState();
    state.values = batch.values || { sent: lastSent, held: new Map() };
    if (batch.html) htmx.swap(document.body, batch.html, { swapStyle: 'none' });
    restoreFocus(focus);
    clearUnchosen();
    state.last = batch.seq;
    armTimers();
    for (const command of batch.commands) run(command, batch);
  }

  // ---- Inputs kept while the server draws ----
  // A field the server draws again keeps its element (and so its focus, caret and undo
  // history): the new drawing's attributes are copied onto it. Its value follows the rule
  // of `keptValue`, so that keys typed after an event left the browser survive the reply.
  const TEXT_LIKE = /^(text|search|password|email|tel|url|number|)$/;

  function isTextLike(element) {
    return element.tagName === 'TEXTAREA' || (element.tagName === 'INPUT' && TEXT_LIKE.test(element.type));
  }

  function isKeepable(element) {
    return element.nodeType === 1 && element.id && element.hasAttribute('data-wv') &&
      (isTextLike(element) || element.tagName === 'SELECT' || element.type === 'checkbox');
  }

  function sameKind(live, drawn) {
    return drawn && drawn.tagName === live.tagName && (drawn.getAttribute('type') || '') === (live.getAttribute('type') || '');
  }

  function drawnValue(drawn) {
    if (drawn.tagName === 'TEXTAREA') return drawn.textContent;
    if (drawn.type === 'checkbox') return drawn.hasAttribute('checked') ? '1' : '0';
    if (drawn.tagName === 'SELECT') {
      const chosen = drawn.querySelector('option[selected]');
      return chosen ? chosen.value : null;
    }
    return drawn.getAttribute('value') || '';
  }

  // What a field shows after the server drew it again, in answer to an event. `live` is
  // what it shows now, `sent` what went to the server with the event, `held` what it held
  // when the person acted (an event waits in line, so keys typed meanwhile go with it),
  // `server` what the server drew. The server kept what it was sent: the person's value.
  // The server drew what the field held when the person acted, over newer keys it was sent
  // (a handler that draws every field from a record those keys have not reached yet): the
  // person's. Otherwise the server wrote a value of its own: it stands, with the keys typed
  // since the event left added at its end, unless the person changed the field otherwise.
  function keptValue(live, sent, held, server) {
    if (sent === undefined) return server;
    if (server === sent) return live;
    if (held !== undefined && server === held && sent !== held) return live;
    if (live === sent) return server;
    if (typeof live === 'string' && live.startsWith(sent)) return server + live.slice(sent.length);
    return live;
  }

  function copyAttributes(live, drawn) {
    for (const name of live.getAttributeNames())
      if (!drawn.hasAttribute(name)) live.removeAttribute(name);
    for (const name of drawn.getAttributeNames()) {
      if (name === 'hx-swap-oob' || name === 'hx-preserve') continue;
      const value = drawn.getAttribute(name);
      if (live.getAttribute(name) !== value) live.setAttribute(name, value);
    }
  }

  // `shown` is what the field showed before its attributes were copied (a copied value or
  // checked attribute changes what an untouched field shows).
  function keepValue(live, drawn, shown) {
    const server = drawnValue(drawn);
    const id = live.dataset.wv;
    const sent = state.values.sent.get(id);
    const held = state.values.held.get(id);
    if (live.tagName === 'SELECT') {
      if (drawn.innerHTML !== live.innerHTML) live.innerHTML = drawn.innerHTML;
      const value = keptValue(shown, sent, held, server === null ? shown : server);
      if (live.value !== value) live.value = value;
      return;
    }
    if (live.type === 'checkbox') {
      const value = keptValue(shown, sent, held, server);
      live.indeterminate = value === 'i';
      live.checked = value === '1';
      return;
    }
    const value = keptValue(shown, sent, held, server);
    if (live.value !== value) live.value = value;
  }

  // Brings the live field up to its new drawing; the drawing is then not swapped in.
  function patch(live, drawn) {
    const shown = valueOf(live);
    copyAttributes(live, drawn);
    keepValue(live, drawn, shown);
  }

  document.addEventListener('htmx:oobBeforeSwap', (event) => {
    const detail = event.detail;
    const target = detail.target;
    const fragment = detail.fragment;
    if (!target || !fragment || !fragment.querySelector) return;
    const find = (id) => fragment.querySelector('#' + CSS.escape(id));
    if (isKeepable(target)) {
      const drawn = find(target.id);
      if (!sameKind(target, drawn) || drawn.parentNode !== fragment) return;
      patch(target, drawn);
      detail.shouldSwap = false;
      return;
    }
    for (const live of target.querySelectorAll('[data-wv]')) {
      if (!isKeepable(live)) continue;
      const drawn = find(live.id);
      if (!sameKind(live, drawn)) continue;
      patch(live, drawn);
      // htmx puts the element that is on the page in place of the drawn one.
      drawn.setAttribute('hx-preserve', 'true');
    }
  });

  // The focused element and its selection, so that a drawing that replaces it gives the
  // focus to its successor of the same id.
  function focusState() {
    const element = document.activeElement;
    if (!element || element === document.body || !element.id) return null;
    const kept = { element, id: element.id };
    try {
      kept.start = element.selectionStart;
      kept.end = element.selectionEnd;
    } catch (error) {
      // Elements without a text selection.
    }
    return kept;
  }

  function restoreFocus(kept) {
    if (!kept || kept.element.isConnected) return;
    const next = document.getElementById(kept.id);
    if (!next || next === document.activeElement) return;
    next.focus({ preventScroll: true });
    if (typeof kept.start === 'number' && next.setSelectionRange) {
      try {
        next.setSelectionRange(kept.start, kept.end);
      } catch (error) {
        // Inputs without a text selection.
      }
    }
  }

  // A focus or selection the server set while answering an event stands unless the person
  // has acted since that event and is now in another field: they have moved on meanwhile.
  function personMovedOn(batch, id) {
    if (!batch || typeof batch.acts !== 'number' || acts.count <= batch.acts) return false;
    const active = document.activeElement;
    if (!active || !active.matches('input,textarea,select,[contenteditable]')) return false;
    const target = document.getElementById(id);
    return !target || !target.contains(active);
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
      if (personMovedOn(state.commandBatch, id)) return;
      const element = document.getElementById(id);
      if (element) focusable(element).focus();
    },
    select(id, start, end) {
      if (personMovedOn(state.commandBatch, id)) return;
      const element = document.getElementById(id);
      if (element && element.setSelectionRange) element.setSelectionRange(start, end);
    },
    push(url) {
      history.pushState({ webui: true }, '', url);
      shownPath = internalPathOfLocation();
    },
    replace(url) {
      history.replaceState({ webui: true }, '', url);
      shownPath = internalPathOfLocation();
    },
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
    while (loading.scripts === 0 && loading.waiting.length) execute(...loading.waiting.shift());
  }

  // `batch` is the batch the command came in (none for the first render's commands).
  function execute(command, batch) {
    const [name, ...args] = command;
    const handler = commands[name];
    if (!handler) return;
    state.commandBatch = batch || null;
    try {
      handler.apply(null, args);
    } finally {
      state.commandBatch = null;
    }
  }

  function run(command, batch) {
    if (loading.scripts > 0) loading.waiting.push([command, batch]);
    else execute(command, batch);
  }

  // Key filters would need eval in hx-trigger, so keys become custom events on elements
  // that ask for them (data-keys): the target and each such ancestor, as keys bubble. An
  // element whose data-keystop names a key keeps it from its ancestors (a cell editor's
  // Enter and Escape end the edit, not the dialog around it).
  // Returns the elements that got Escape and whether one kept it from its ancestors.
  function dispatchKey(event, names) {
    let element = event.target.closest && event.target.closest('[data-keys]');
    const stopped = new Set();
    const escaped = [];
    while (element) {
      const wanted = element.dataset.keys.split(' ');
      for (const name of names) {
        if (!stopped.has(name) && wanted.includes(name)) {
          element.dispatchEvent(new CustomEvent('webui:' + name, { detail: { keyEvent: event } }));
          if (name === 'escape') escaped.push(element);
        }
      }
      for (const name of (element.dataset.keystop || '').split(' ')) if (name) stopped.add(name);
      element = element.parentElement && element.parentElement.closest('[data-keys]');
    }
    return { escaped, escapeStopped: stopped.has('escape') };
  }

  // Escape belongs to the dialog in front wherever the focus is (on the page behind it, on the
  // dialog's title or footer after a click there): when it reached none of that dialog's own
  // listeners, they get it, unless an open popup menu takes it or an editor kept it.
  function escapeToFrontDialog(event, reached) {
    if (reached.escapeStopped) return;
    const dialogs = document.querySelectorAll('.modal.d-block:not(.webui-modeless)');
    const front = dialogs[dialogs.length - 1];
    if (!front || reached.escaped.some((element) => front.contains(element))) return;
    const menuShown = (menu) => menu.isConnected && menu.style.display !== 'none';
    if (event.webuiMenuClosed || Array.from(document.querySelectorAll('.webui-popup')).some(menuShown)) return;
    // The dialog's own element holds the .modal; then its parts, not those of a dialog inside.
    const own = (element) => element === front.parentElement ||
      element.closest('.modal.d-block:not(.webui-modeless)') === front;
    for (const element of [front.parentElement, ...front.querySelectorAll('[data-keys]')]) {
      if (!element || !element.dataset.keys || !element.dataset.keys.split(' ').includes('escape')) continue;
      if (!own(element)) continue;
      element.dispatchEvent(new CustomEvent('webui:escape', { detail: { keyEvent: event } }));
      return;
    }
  }
  document.addEventListener('keydown', (event) => {
    const names = ['keydown'];
    if (event.key === 'Enter') names.push('enter');
    if (event.key === 'Escape') names.push('escape');
    const reached = dispatchKey(event, names);
    if (event.key === 'Escape') escapeToFrontDialog(event, reached);
  });
  document.addEventListener('keyup', (event) => {
    if (!event.webuiStray) dispatchKey(event, ['keyup']);
  });
  document.addEventListener('keypress', (event) => dispatchKey(event, ['keypress']));

  // Forms in templates never submit; the server handles everything through events.
  document.addEventListener('submit', (event) => event.preventDefault());

  // Widgets marked data-noctx="1" (preventBrowserContextMenu) keep the browser's own menu off
  // a right-click; the event still reaches the page's own listeners.
  document.addEventListener('contextmenu', (event) => {
    if (event.target.closest && event.target.closest('[data-noctx="1"]')) event.preventDefault();
  });

  // The internal path the page shows; a history step that keeps it (a link to "#" changes
  // only the fragment) is no path change, and the screen stays as it is.
  let shownPath = null;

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
    shownPath = internalPathOfLocation();
    sendSpecial({ _s: 'path', _path: anchor.dataset.path });
  });
  window.addEventListener('popstate', () => {
    const path = internalPathOfLocation();
    if (path === shownPath) return;
    shownPath = path;
    sendSpecial({ _s: 'path', _path: path });
  });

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
    // Events not yet answered (waiting or on their way), for tests that wait for quiet.
    pending() { return outgoing.waiting.length + (outgoing.inflight ? 1 : 0) + (outgoing.retryTimer ? 1 : 0); },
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
    shownPath = internalPathOfLocation();
    armTimers();
    for (const command of JSON.parse(init.content.textContent || '[]')) run(command, { acts: 0 });
    // The page tells the server that it runs, as Wt's load signal does: only a page that
    // never ran is dropped at the bootstrap time-out.
    sendSpecial({ _s: 'load' });
  });
})();
