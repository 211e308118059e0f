// Browser glue of the input widgets: the suggestion list under a line edit (typing,
// drop-down, arrows, Enter, Escape, closing on blur), the date edit's calendar actions,
// and file uploads with their size check and progress. The server decides everything;
// this only draws what it sends and reports what the user does. No eval.
(function () {
  'use strict';

  const TYPE_DELAY_MS = 150;
  const BLUR_DELAY_MS = 150;
  const PROGRESS_REPORT_MS = 250;
  const DROP_DOWN_WIDTH = 24;

  // ---- Suggestion popups -------------------------------------------------------------
  const popups = new Map();  // edit id -> { element, generation, active }
  const typing = new Map();  // edit id -> pending timeout

  function suggestTriggers(element) {
    return (element && element.dataset && element.dataset.sugg) || '';
  }

  function closePopup(editId, tellServer) {
    const popup = popups.get(editId);
    if (!popup) return;
    popup.element.remove();
    popups.delete(editId);
    if (tellServer) webui.emit(editId, 'sugg', 'close');
  }

  function setActive(popup, index) {
    const rows = popup.element.querySelectorAll('.webui-suggest-row');
    if (rows.length === 0) return;
    popup.active = (index + rows.length) % rows.length;
    rows.forEach((row, i) => row.classList.toggle('active', i === popup.active));
    rows[popup.active].scrollIntoView({ block: 'nearest' });
  }

  function pick(editId, row) {
    const popup = popups.get(editId);
    if (!popup) return;
    const generation = popup.generation;
    closePopup(editId, false);
    webui.emit(editId, 'sugg', 'pick', generation, row);
  }

  function place(element, edit) {
    const box = edit.getBoundingClientRect();
    element.style.left = Math.round(box.left + window.scrollX) + 'px';
    element.style.top = Math.round(box.bottom + window.scrollY) + 'px';
    element.style.minWidth = Math.round(box.width) + 'px';
  }

  webui.define('suggest.show', (editId, generation, rows, size) => {
    const edit = document.getElementById(editId);
    closePopup(editId, false);
    if (!edit || document.activeElement !== edit) {
      webui.emit(editId, 'sugg', 'close');  // the user has moved on meanwhile
      return;
    }
    const element = document.createElement('div');
    element.className = 'webui-suggest dropdown-menu show';
    element.dataset.for = editId;
    for (const [key, value] of Object.entries(size || {})) if (value) element.style[key] = value;
    for (const [row, markup, classes] of rows) {
      const item = document.createElement('div');
      item.className = 'webui-suggest-row dropdown-item' + (classes ? ' ' + classes : '');
      item.dataset.row = String(row);
      item.innerHTML = markup;  // escaped by the server; only the application's highlight tags are markup
      element.appendChild(item);
    }
    // Keep the focus in the edit, so choosing with the mouse causes no blur.
    element.addEventListener('mousedown', (event) => event.preventDefault());
    element.addEventListener('click', (event) => {
      const item = event.target.closest('.webui-suggest-row');
      if (item) pick(editId, Number(item.dataset.row));
    });
    element.addEventListener('mousemove', (event) => {
      const item = event.target.closest('.webui-suggest-row');
      const popup = popups.get(editId);
      if (item && popup) setActive(popup, Array.from(element.children).indexOf(item));
    });
    place(element, edit);
    document.body.appendChild(element);
    popups.set(editId, { element, generation, active: -1 });
  });

  webui.define('suggest.hide', (editId) => closePopup(editId, false));

  document.addEventListener('input', (event) => {
    const edit = event.target;
    if (!suggestTriggers(edit).includes('e')) return;
    clearTimeout(typing.get(edit.id));
    typing.set(edit.id, setTimeout(() => {
      typing.delete(edit.id);
      webui.emit(edit.id, 'sugg', 'type');
    }, TYPE_DELAY_MS));
  });

  // The drop-down icon is the right end of the edit (drawn by the style sheet).
  document.addEventListener('click', (event) => {
    const edit = event.target;
    if (!suggestTriggers(edit).includes('d') || edit.disabled) return;
    if (event.offsetX < edit.clientWidth - DROP_DOWN_WIDTH) return;
    if (popups.has(edit.id)) return closePopup(edit.id, true);
    webui.emit(edit.id, 'sugg', 'drop');
  });

  // Capture phase, so that keys the list uses never reach the page's own key handlers.
  window.addEventListener('keydown', (event) => {
    const edit = event.target;
    const triggers = suggestTriggers(edit);
    if (!triggers) return;
    const popup = popups.get(edit.id);
    if (!popup) {
      if (event.key === 'ArrowDown' && triggers.includes('d')) {
        event.preventDefault();
        webui.emit(edit.id, 'sugg', 'drop');
      }
      return;
    }
    const consume = () => {
      event.preventDefault();
      event.stopPropagation();
    };
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      consume();
      setActive(popup, popup.active < 0 && event.key === 'ArrowUp' ? -1 : popup.active + (event.key === 'ArrowDown' ? 1 : -1));
    } else if (event.key === 'Enter' && popup.active >= 0) {
      consume();
      pick(edit.id, Number(popup.element.children[popup.active].dataset.row));
    } else if (event.key === 'Escape') {
      consume();
      closePopup(edit.id, true);
    } else if (event.key === 'Enter' || event.key === 'Tab') {
      closePopup(edit.id, true);
    }
  }, true);

  document.addEventListener('focusout', (event) => {
    const editId = event.target.id;
    if (!editId || !popups.has(editId)) return;
    // A reply may replace the edit and give the focus back to its successor.
    setTimeout(() => {
      const focused = document.activeElement;
      if (!focused || focused.id !== editId) closePopup(editId, true);
    }, BLUR_DELAY_MS);
  });

  // ---- Date edits: the server draws the calendar; clicks report its actions -----------
  document.addEventListener('click', (event) => {
    const target = event.target;
    const action = target.closest && target.closest('[data-cal]');
    const owner = action && action.closest('.webui-dateedit');
    if (action && owner) {
      if (action.disabled) return;
      if (action.dataset.cal === 'open' && owner.querySelector('.webui-calendar')) return;
      webui.emit(owner.id, 'cal', action.dataset.cal);
      return;
    }
    for (const calendar of document.querySelectorAll('.webui-dateedit .webui-calendar')) {
      const dateEdit = calendar.closest('.webui-dateedit');
      if (!dateEdit.contains(target)) webui.emit(dateEdit.id, 'cal', 'close');
    }
  });

  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') return;
    const dateEdit = event.target.closest && event.target.closest('.webui-dateedit');
    if (dateEdit && dateEdit.querySelector('.webui-calendar')) webui.emit(dateEdit.id, 'cal', 'close');
  });

  // ---- File uploads -------------------------------------------------------------------
  // A file input drawn again by the server keeps the files the user chose in it.
  document.addEventListener('htmx:oobBeforeSwap', (event) => {
    const { target, fragment } = event.detail;
    if (!target || !target.querySelectorAll || !fragment || !fragment.querySelector) return;
    const inputs = target.matches('input[type=file]') ? [target] : target.querySelectorAll('input[type=file]');
    for (const old of inputs) {
      if (!old.id || !old.files || old.files.length === 0) continue;
      const next = fragment.querySelector('#' + CSS.escape(old.id));
      if (next) next.files = old.files;
    }
  });

  function showProgress(uploadId, loaded, total) {
    const bar = document.querySelector('#' + CSS.escape(uploadId) + ' .progress-bar');
    if (bar && total > 0) bar.style.width = (100 * loaded / total).toFixed(2) + '%';
  }

  webui.define('upload.start', (uploadId, limit) => {
    const input = document.getElementById(uploadId + '-f');
    const files = input && input.files ? Array.from(input.files) : [];
    const size = files.reduce((sum, file) => sum + file.size, 0);
    if (size > limit) {
      webui.emit(uploadId, 'up', 'toolarge', size, limit);
      return;
    }
    const form = new FormData();
    for (const file of files) form.append('data', file, file.name);
    const who = webui.identity();
    const request = new XMLHttpRequest();
    request.open('POST', who.base + '_up?w=' + encodeURIComponent(uploadId));
    request.setRequestHeader('X-Webui-Page', who.page);
    request.setRequestHeader('X-Webui-Token', who.token);
    request.setRequestHeader('X-Webui-Ack', who.ack);
    let reported = 0;
    request.upload.onprogress = (event) => {
      if (!event.lengthComputable) return;
      showProgress(uploadId, event.loaded, event.total);
      const now = Date.now();
      if (now - reported < PROGRESS_REPORT_MS) return;
      reported = now;
      webui.emit(uploadId, 'up', 'progress', event.loaded, event.total);
    };
    request.onload = () => {
      if (request.status === 200) webui.receive(request.responseText);
      else if (request.status === 413) webui.emit(uploadId, 'up', 'toolarge', size, limit);
      else console.warn('webui: upload refused with ' + request.status);
    };
    request.send(form);
  });
})();
