// The browser side of the kit's menus, keys and scroll areas: popup menus placed at their
// point or anchor and closed by a click outside, Escape or the auto-hide delay (each
// closing tells the server); dialogs moved by their title bar, kept inside the window; the
// application's global keys and the key-downs whose default a handler took over; radio
// button values; scrolling asked by the server and the sizes of size-aware scroll areas.
// Loaded after webui.js. No eval.
(function () {
  'use strict';

  function modifiersOf(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) | (event.metaKey ? 8 : 0);
  }

  // ---- Popup menus ----

  function isShown(menu) {
    return menu.isConnected && menu.style.display !== 'none';
  }

  function openMenus() {
    return Array.from(document.querySelectorAll('.webui-popup')).filter(isShown);
  }

  // Window coordinates of where the menu opens, or null when the style sheet places it.
  function targetPoint(menu) {
    const anchor = menu.dataset.anchor && document.getElementById(menu.dataset.anchor);
    if (anchor) {
      const box = anchor.getBoundingClientRect();
      if (menu.dataset.orient === 'h') return { x: box.right, y: box.top };
      return { x: box.left, y: box.bottom };
    }
    if (menu.dataset.x === undefined) return null;
    // A point comes from a mouse event, in page coordinates.
    return { x: Number(menu.dataset.x) - window.scrollX, y: Number(menu.dataset.y) - window.scrollY };
  }

  // Fixed to the window, so that no scrolling or clipping container around it cuts it, and
  // kept inside the window where it fits.
  function placeAt(element, point) {
    const x = Math.max(0, Math.min(point.x, window.innerWidth - element.offsetWidth));
    const y = Math.max(0, Math.min(point.y, window.innerHeight - element.offsetHeight));
    element.style.position = 'fixed';
    element.style.left = Math.round(x) + 'px';
    element.style.top = Math.round(y) + 'px';
  }

  function place(menu) {
    const point = targetPoint(menu);
    if (point) placeAt(menu, point);
  }

  // A date edit's calendar opens under its field.
  function placeCalendar(calendar) {
    const field = calendar.closest('.webui-dateedit');
    if (!field) return;
    const box = field.getBoundingClientRect();
    placeAt(calendar, { x: box.left, y: box.bottom });
  }

  function placeAll() {
    for (const menu of openMenus()) place(menu);
    for (const calendar of document.querySelectorAll('.webui-dateedit .webui-calendar')) placeCalendar(calendar);
  }
  // A moved window or scrolled area moves the anchors.
  window.addEventListener('resize', () => placeAll());
  document.addEventListener('scroll', () => placeAll(), true);

  // Closed in the page: hidden at once, and the server hides it too (aboutToHide).
  function close(menu) {
    if (!isShown(menu)) return;
    menu.style.display = 'none';
    menu.dispatchEvent(new CustomEvent('webui-hide'));
  }

  function isOnAnchor(menu, target) {
    const anchor = menu.dataset.anchor && document.getElementById(menu.dataset.anchor);
    return anchor && anchor.contains(target);
  }

  // A press outside closes the menu; a press on its anchor is left to the anchor's click,
  // which toggles it.
  document.addEventListener('mousedown', (event) => {
    for (const menu of openMenus())
      if (!menu.contains(event.target) && !isOnAnchor(menu, event.target)) close(menu);
  }, true);

  document.addEventListener('click', (event) => {
    const item = event.target.closest && event.target.closest('[data-menuitem]');
    if (!item) return;
    const link = event.target.closest('a[href]');
    if (link && item.contains(link) && event.button === 0 && !event.ctrlKey && !event.metaKey && !event.shiftKey) {
      event.preventDefault();
    }
    // A chosen entry closes its menus now; the server's reply hides them as well.
    if (item.classList.contains('webui-has-submenu') || item.querySelector(':scope > a.disabled')) return;
    let menu = item.closest('.webui-popup');
    while (menu) {
      menu.style.display = 'none';
      menu = menu.parentElement && menu.parentElement.closest('.webui-popup');
    }
  });

  const autoHideTimers = new WeakMap();
  document.addEventListener('mouseleave', (event) => {
    const menu = event.target;
    if (!menu.matches || !menu.matches('.webui-popup[data-autohide]') || !isShown(menu)) return;
    clearTimeout(autoHideTimers.get(menu));
    autoHideTimers.set(menu, setTimeout(() => close(menu), Number(menu.dataset.autohide) || 0));
  }, true);
  document.addEventListener('mouseenter', (event) => {
    const menu = event.target;
    if (menu.matches && menu.matches('.webui-popup[data-autohide]')) clearTimeout(autoHideTimers.get(menu));
  }, true);

  // ---- Dialogs moved by their title bar ----

  // How far each moved dialog (by its element's id) stands from where the page places it, so
  // that a dialog drawn again by an update stays where it was put.
  const dialogOffsets = new Map();

  function dialogParts(dialog) {
    const frame = dialog.querySelector('.modal-dialog');
    const content = frame && frame.querySelector(':scope > .modal-content');
    return content ? { frame, content } : null;
  }

  // Moves the dialog to stand (dx, dy) from its place, as near as keeps its box inside the
  // window; where the box is larger than the window its top left corner, the title, stays in.
  function moveDialog(dialog, dx, dy) {
    const parts = dialogParts(dialog);
    if (!parts) return;
    const box = parts.content.getBoundingClientRect();
    if (box.width === 0 && box.height === 0) return;  // hidden
    const moved = parts.frame.dataset.moved === '1';
    const placed = moved ? { x: parseFloat(parts.frame.style.left), y: parseFloat(parts.frame.style.top) } : { x: 0, y: 0 };
    const left = box.left - placed.x, top = box.top - placed.y;
    const x = Math.max(-left, Math.min(dx, window.innerWidth - left - box.width));
    const y = Math.max(-top, Math.min(dy, window.innerHeight - top - box.height));
    parts.frame.style.position = 'relative';
    parts.frame.style.left = Math.round(x) + 'px';
    parts.frame.style.top = Math.round(y) + 'px';
    parts.frame.dataset.moved = '1';
    dialogOffsets.set(dialog.id, { x: Math.round(x), y: Math.round(y) });
  }

  // The moved dialogs again at their places (a new drawing, grown contents, a smaller window);
  // the offsets of dialogs that are gone are forgotten.
  function placeDialogs() {
    for (const [id, offset] of dialogOffsets) {
      const dialog = document.getElementById(id);
      if (dialog) moveDialog(dialog, offset.x, offset.y);
      else dialogOffsets.delete(id);
    }
  }
  window.addEventListener('resize', () => placeDialogs());

  let dialogDrag = null;
  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || !event.target.closest) return;
    const header = event.target.closest('.webui-dialog .modal-header');
    if (!header || event.target.closest('button, a, input, select, textarea, [contenteditable]')) return;
    const dialog = header.closest('.webui-dialog');
    if (!dialog.id || !dialogParts(dialog)) return;
    const offset = dialogOffsets.get(dialog.id) || { x: 0, y: 0 };
    dialogDrag = { dialog, x: event.clientX - offset.x, y: event.clientY - offset.y };
    event.preventDefault();  // no text selection or image drag while moving
  });
  document.addEventListener('mousemove', (event) => {
    if (!dialogDrag) return;
    if ((event.buttons & 1) === 0) {  // released outside the window
      dialogDrag = null;
      return;
    }
    if (!dialogDrag.dialog.isConnected) dialogDrag.dialog = document.getElementById(dialogDrag.dialog.id);
    if (!dialogDrag.dialog) dialogDrag = null;
    else moveDialog(dialogDrag.dialog, event.clientX - dialogDrag.x, event.clientY - dialogDrag.y);
  });
  document.addEventListener('mouseup', () => {
    dialogDrag = null;
  });

  // ---- Size-aware scroll areas ----

  // The last size sent per element id, so that a re-drawn element of the same size is quiet.
  const sizes = new Map();
  const resizes = new ResizeObserver((entries) => {
    for (const entry of entries) {
      const element = entry.target;
      if (!element.isConnected || element.dataset.sizeaware !== '1') continue;
      const size = element.clientWidth + 'x' + element.clientHeight;
      if (sizes.get(element.id) === size) continue;
      sizes.set(element.id, size);
      window.webui.emit(element, 'size', element.clientWidth, element.clientHeight);
    }
  });

  // Sizes go out as events, so areas are watched only once the page's event element and
  // htmx are ready; an earlier report would be lost.
  let watching = false;
  function watchSizes() {
    if (!watching) return;
    for (const element of document.querySelectorAll('[data-sizeaware="1"]')) resizes.observe(element);
  }

  // Menus, dialogs and size-aware areas come and go with update batches; each change of the
  // page places the open menus and the moved dialogs and watches the new areas.
  new MutationObserver(() => {
    placeAll();
    placeDialogs();
    watchSizes();
  }).observe(document.documentElement, { childList: true, subtree: true });

  // ---- Keys ----

  function keyNames(event, type) {
    const names = [type];
    if (type === 'keydown' && event.key === 'Enter') names.push('enter');
    if (type === 'keydown' && event.key === 'Escape') names.push('escape');
    return names;
  }

  function globalKeys() {
    return document.querySelector('[data-globalkeys]');
  }

  // Rules "first-last:required:forbidden" of the element and the page's global keys.
  function preventedBy(element, code, modifiers) {
    if (!element || !element.dataset.keyprevent) return false;
    return element.dataset.keyprevent.split(' ').some((rule) => {
      const [range, required, forbidden] = rule.split(':');
      const [first, last] = range.split('-').map(Number);
      return code >= first && code <= last && (modifiers & Number(required)) === Number(required) &&
        (modifiers & Number(forbidden)) === 0;
    });
  }

  // Tab and Shift+Tab always move the focus in the browser at once: a person typing on into
  // the next field must never wait for the server to move it.
  const TAB = 9;

  function isPrevented(event) {
    if (event.keyCode === TAB) return false;
    const modifiers = modifiersOf(event);
    let element = event.target.closest && event.target.closest('[data-keyprevent]');
    while (element) {
      if (preventedBy(element, event.keyCode, modifiers)) return true;
      element = element.parentElement && element.parentElement.closest('[data-keyprevent]');
    }
    return preventedBy(globalKeys(), event.keyCode, modifiers);
  }

  function fireGlobal(event, type) {
    const sink = globalKeys();
    if (!sink || !sink.dataset.keys) return;
    const wanted = sink.dataset.keys.split(' ');
    for (const name of keyNames(event, type))
      if (wanted.includes(name)) sink.dispatchEvent(new CustomEvent('webui:' + name, { detail: { keyEvent: event } }));
  }

  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      const open = openMenus();
      if (open.length > 0) close(open[open.length - 1]);
      // The dialog around the menu keeps its Escape listeners out of it (webui.js).
      if (open.length > 0) event.webuiMenuClosed = true;
    }
    if (isPrevented(event)) event.preventDefault();
    fireGlobal(event, 'keydown');
  });
  document.addEventListener('keyup', (event) => {
    if (!event.webuiStray) fireGlobal(event, 'keyup');
  });
  document.addEventListener('keypress', (event) => fireGlobal(event, 'keypress'));

  // ---- Radio buttons and check boxes ----

  // A click on the label of a radio button or check box also clicks its input: only that
  // second click goes on, so the widget reports one click, not two.
  document.addEventListener('click', (event) => {
    if (event.target.matches && event.target.matches('.form-check > label.form-check-label')) event.stopPropagation();
  }, true);

  // ---- Scroll areas ----

  document.addEventListener('DOMContentLoaded', () => {
    window.webui.define('webui.scrollTo', (id, x, y) => {
      const element = document.getElementById(id);
      if (!element) return;
      element.scrollLeft = x;
      element.scrollTop = y;
    });
    // A table view's row brought into sight, at the top or just inside the nearer edge: the
    // rows show below the view's sticky header, whose height only the browser knows.
    window.webui.define('webui.showRow', (id, rowTop, rowHeight, atTop) => {
      const view = document.getElementById(id);
      if (!view) return;
      const header = view.querySelector('.webui-tv-header');
      const shown = view.clientHeight - (header ? header.offsetHeight : 0);
      let top = view.scrollTop;
      if (atTop || rowTop < top) top = rowTop;
      else if (rowTop + rowHeight > top + shown) top = rowTop + rowHeight - shown;
      view.scrollTop = Math.max(0, top);
    });
    placeAll();
    watching = true;
    watchSizes();
  });
})();
