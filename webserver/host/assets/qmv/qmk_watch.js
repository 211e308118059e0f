// The value watcher of the list screens: every interval, when the element's value changed
// since the last look, its scripted signal fires once with the new value. The element is
// looked up by id at each look, since a redraw replaces it; the watch ends with the element.
webui.define('watch_object_changes', function (id, signal, interval) {
  const first = document.getElementById(id);
  if (first == null) return;
  let origvalue = first.value;
  const timer = setInterval(function () {
    const obj = document.getElementById(id);
    if (obj == null) {
      clearInterval(timer);
      return;
    }
    if (origvalue != obj.value) {
      origvalue = obj.value;
      webui.emit(obj, signal, obj.value);
    }
  }, interval);
});
