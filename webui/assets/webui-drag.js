// Mouse drags: drag and drop between widgets (data-drag sources, data-drop targets, as
// drawn by the server) and column resizing by a table view's header edges (data-rs).
// A drop goes to the server as the target's "drop" signal with the MIME type, the
// source widget's id, the mouse position and the item view rows under the mouse; a
// resize as the view's "columnResize" signal with the column and its new width, and a
// drag of a box layout's handle (data-split) as its container's "layoutResize" signal with
// the item's index and its new size.
(function () {
  'use strict';

  const START_DISTANCE = 4;
  let drag = null;     // the drag or resize under way
  let swallowClick = false;

  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) | (event.metaKey ? 8 : 0);
  }

  // An item view row inside element (its data-r) and the layout generation it was drawn in.
  function rowOf(element, node) {
    const row = node && node.closest && node.closest('[data-r]');
    if (!row || !element.contains(row)) return [-1, -1];
    const layout = row.closest('[data-lg]');
    return [Number(row.dataset.r), layout ? Number(layout.dataset.lg) : -1];
  }

  function accepted(target, mimeType) {
    try {
      return Object.prototype.hasOwnProperty.call(JSON.parse(target.dataset.drop), mimeType);
    } catch (error) {
      return false;
    }
  }

  function hoverClass(target, mimeType) {
    return JSON.parse(target.dataset.drop)[mimeType] || '';
  }

  function targetAt(x, y, mimeType) {
    let element = document.elementFromPoint(x, y);
    element = element && element.closest('[data-drop]');
    while (element && !accepted(element, mimeType)) element = element.parentElement && element.parentElement.closest('[data-drop]');
    return element;
  }

  function copyWithoutIds(element) {
    const copy = element.cloneNode(true);
    copy.removeAttribute('id');
    for (const inner of copy.querySelectorAll('[id]')) inner.removeAttribute('id');
    copy.style.display = '';
    copy.hidden = false;
    return copy;
  }

  function makeGhost(source, row) {
    const ghost = document.createElement('div');
    ghost.className = 'webui-drag-ghost';
    ghost.style.cssText = 'position:fixed;pointer-events:none;z-index:10000;opacity:0.8;left:0;top:0';
    const widgetId = source.dataset.dragWidget;
    const dragWidget = widgetId && document.getElementById(widgetId);
    if (!(dragWidget && source.dataset.dragOnly)) ghost.appendChild(copyWithoutIds(row || source));
    if (dragWidget) ghost.appendChild(copyWithoutIds(dragWidget));
    document.body.appendChild(ghost);
    return ghost;
  }

  function setHover(target) {
    if (drag.target === target) return;
    if (drag.target && drag.hover) drag.target.classList.remove(drag.hover);
    drag.target = target;
    drag.hover = target ? hoverClass(target, drag.mimeType) : '';
    if (target && drag.hover) target.classList.add(drag.hover);
  }

  function startDrop(event) {
    const source = event.target.closest && event.target.closest('[data-drag]');
    if (!source || event.target.closest('input,textarea,select')) return false;
    let row = null;
    if (source.dataset.dragRows) {
      row = event.target.closest('[data-r]');
      if (!row || !source.contains(row)) return false;
    }
    drag = { kind: 'drop', source, row, mimeType: source.dataset.drag, x: event.clientX, y: event.clientY,
      ghost: null, target: null, hover: '' };
    event.preventDefault();  // no native image drag, no text selection
    return true;
  }

  function startResize(event) {
    const handle = event.target.closest && event.target.closest('[data-rs]');
    if (!handle) return false;
    const view = handle.closest('.webui-table-view');
    const cell = handle.closest('[data-c]');
    if (!view || !cell) return false;
    drag = { kind: 'resize', view, column: handle.dataset.rs, x: event.clientX,
      width: cell.getBoundingClientRect().width, started: true };
    event.preventDefault();
    return true;
  }

  // The handle between two items of a resizable box layout: the item before it takes the
  // dragged size, reported to the layout's container as "layoutResize".
  function startSplit(event) {
    const handle = event.target.closest && event.target.closest('[data-split]');
    if (!handle || !handle.previousElementSibling || !handle.parentElement) return false;
    const vertical = handle.dataset.axis === 'v';
    const item = handle.previousElementSibling;
    const box = item.getBoundingClientRect();
    drag = { kind: 'split', handle, item, vertical, index: handle.dataset.split,
      previous: item.style.flex, sized: item.classList.contains('webui-item-sized'), start: vertical ? event.clientY : event.clientX, size: vertical ? box.height : box.width, started: true };
    event.preventDefault();
    return true;
  }

  function splitTo(event) {
    const moved = (drag.vertical ? event.clientY : event.clientX) - drag.start;
    const size = Math.max(20, Math.round(drag.size + moved));
    drag.item.style.flex = '0 0 ' + size + 'px';
    drag.item.classList.add('webui-item-sized');
    drag.newSize = size;
  }

  function resizeTo(event) {
    const width = Math.max(10, Math.round(drag.width + event.clientX - drag.x));
    for (const cell of drag.view.querySelectorAll('[data-c="' + drag.column + '"]')) cell.style.width = width + 'px';
    drag.newWidth = width;
  }

  function moveDrop(event) {
    if (!drag.ghost) {
      if (Math.abs(event.clientX - drag.x) + Math.abs(event.clientY - drag.y) < START_DISTANCE) return;
      drag.ghost = makeGhost(drag.source, drag.row);
      document.body.classList.add('webui-dragging');
    }
    drag.ghost.style.transform = 'translate(' + (event.clientX + 8) + 'px,' + (event.clientY + 8) + 'px)';
    setHover(targetAt(event.clientX, event.clientY, drag.mimeType));
  }

  function drop(event) {
    const target = drag.target;
    if (!target) return;
    const box = target.getBoundingClientRect();
    const [row, layout] = rowOf(target, document.elementFromPoint(event.clientX, event.clientY));
    const [sourceRow, sourceLayout] = drag.row ? rowOf(drag.source, drag.row) : [-1, -1];
    window.webui.emit(target, 'drop', drag.mimeType, drag.source.id, Math.round(event.pageX), Math.round(event.pageY),
      Math.round(event.clientX - box.left), Math.round(event.clientY - box.top), modifiers(event),
      row, layout, sourceRow, sourceLayout);
  }

  function finish(event, completed) {
    const current = drag;
    drag = null;
    if (current.kind === 'split') {
      swallowClick = true;
      if (!completed) {
        current.item.style.flex = current.previous;
        current.item.classList.toggle('webui-item-sized', current.sized);
      }
      else if (current.newSize !== undefined)
        window.webui.emit(current.handle.parentElement, 'layoutResize', current.index, current.newSize);
      return;
    }
    if (current.kind === 'resize') {
      swallowClick = true;
      if (completed && current.newWidth !== undefined)
        window.webui.emit(current.view, 'columnResize', current.column, current.newWidth);
      return;
    }
    if (!current.ghost) return;
    swallowClick = true;
    current.ghost.remove();
    document.body.classList.remove('webui-dragging');
    drag = current;
    if (completed) drop(event);
    setHover(null);
    drag = null;
  }

  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || drag) return;
    swallowClick = false;
    if (!startSplit(event) && !startResize(event)) startDrop(event);
  }, true);

  document.addEventListener('mousemove', (event) => {
    if (!drag) return;
    if (drag.kind === 'resize') resizeTo(event);
    else if (drag.kind === 'split') splitTo(event);
    else moveDrop(event);
    if (drag.kind !== 'drop' || drag.ghost) event.preventDefault();
  }, true);

  document.addEventListener('mouseup', (event) => {
    if (drag) finish(event, true);
  }, true);

  document.addEventListener('keydown', (event) => {
    if (drag && event.key === 'Escape') finish(event, false);
  }, true);

  // The click that ends a drag or a resize is not a click on what lies under it.
  window.addEventListener('click', (event) => {
    if (!swallowClick) return;
    swallowClick = false;
    event.stopPropagation();
    event.preventDefault();
  }, true);
})();
