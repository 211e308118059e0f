// The browser side of the kit's menus, keys and scroll areas: popup menus placed at their
// point or anchor and closed by a click outside, Escape or the auto-hide delay (each
// closing tells the server); the application's global keys and the key-downs whose
// default a handler took over; radio button values; scrolling asked by the server and
// the sizes of size-aware scroll areas.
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

  // Menus and size-aware areas come and go with update batches; each change of the page
  // places the open menus and watches the new areas.
  new MutationObserver(() => {
    placeAll();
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
    placeAll();
    watching = true;
    watchSizes();
  });
})();
