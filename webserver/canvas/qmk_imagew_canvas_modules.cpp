// The capture-table modules linked to the canvas: their registration from the viewer bridge,
// the active module, and the one way every action reaches a module.

#include "qmk_imagew_canvas.h"

#include <core/client/C_LinkedModule.h>
#include <core/log/CNFLogAv.h>
#include <core/xls/varn_linkmodule_action.h>

#include <exception>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";

// A bridge value as the callback it carries (same process, pointer width; zero stays null).
template <class Function>
Function AsCallback(std::intptr_t value) {
  // The cast checks nothing: the bridge must deliver the address of a function with exactly this
  // signature, or calling it is undefined behaviour.
  return reinterpret_cast<Function>(value);
}

}  // namespace

C_LinkedModule* qmk_imagew_canvas::FindLinkedModule(const std::string& guid) const {
  // The guid is compared exactly, including case, with the module's name. The pointer returned is
  // not owned by the caller; linked_modules keeps the object.
  for (const auto& module : linked_modules)
    if (module->name == guid) return module.get();
  return nullptr;
}

C_LinkedModule* qmk_imagew_canvas::CheckViewerObjectLink() {
  if (!viewer_bridge) return nullptr;
  // All five values have the same integer type, so the compiler cannot notice a swap in the
  // LinkModule call below. A value the bridge does not fill stays zero and becomes a null
  // callback.
  std::intptr_t reference = 0, cursor_text = 0, cursor = 0, message = 0, paint = 0;
  viewer_bridge->GetLinkedCB("refobj", reference);
  viewer_bridge->GetLinkedCB("cbCursorText", cursor_text);
  viewer_bridge->GetLinkedCB("cbCursor", cursor);
  viewer_bridge->GetLinkedCB("cbMouseEvent", message);
  viewer_bridge->GetLinkedCB("cbPaint", paint);
  std::string guid;
  viewer_bridge->GetLinkedGuid(guid);
  // The module's mouse-event callback is the registration's message callback.
  return LinkModule(cursor, cursor_text, paint, guid, message, reference);
}

// Registers a module under its guid, or refreshes the one already known. Returns null only for an
// empty guid.
C_LinkedModule* qmk_imagew_canvas::LinkModule(std::intptr_t cursor, std::intptr_t cursor_text, std::intptr_t paint,
                                              const std::string& guid, std::intptr_t message, std::intptr_t reference) {
  if (guid.empty()) return nullptr;
  const auto message_cb = AsCallback<C_LinkedModule::MessageCallback>(message);
  const auto cursor_text_cb = AsCallback<C_LinkedModule::CursorTextCallback>(cursor_text);
  const auto cursor_cb = AsCallback<C_LinkedModule::CursorCallback>(cursor);
  const auto paint_cb = AsCallback<C_LinkedModule::PaintCallback>(paint);
  void* const reference_object = reinterpret_cast<void*>(reference);
  if (C_LinkedModule* known = FindLinkedModule(guid)) {
    // Updated in place, not replaced, so pointers held in active_module, saved_active_module and
    // grid_owner_by_id stay valid. A known module is not told the index mode again.
    known->message_callback = message_cb;
    known->cursor_text_callback = cursor_text_cb;
    known->cursor_callback = cursor_cb;
    known->paint_callback = paint_cb;
    known->reference_object = reference_object;
    return known;
  }
  linked_modules.push_back(
      std::make_unique<C_LinkedModule>(guid, message_cb, cursor_text_cb, cursor_cb, paint_cb, reference_object));
  C_LinkedModule* module = linked_modules.back().get();
  varn_linkmodule_action action;
  action.code = "set_indexmode";
  // Only template_mode 1 selects the definition mode; every other value means indexing. The result
  // of the action is ignored, so a module without a message callback is still registered.
  action.argument1 = template_mode == 1 ? "mode_template_definition" : "mode_index";
  SendAction(module, action);
  return module;
}

void qmk_imagew_canvas::SetActivateLinkedModule(const std::string& module) {
  // An unknown name leaves the current module active; this method cannot deactivate one.
  if (C_LinkedModule* found = FindLinkedModule(module)) active_module = found;
}

// The action travels both ways: the module reads code and arguments and writes its answer into the
// same object. False covers a null module, a missing callback, a zero result and an exception, so
// callers should use the answer only after true.
bool qmk_imagew_canvas::SendAction(C_LinkedModule* module, varn_linkmodule_action& action) {
  if (!module || !module->message_callback) return false;
  try {
    return module->message_callback(&action, nullptr, module->reference_object) != 0;
  } catch (const std::exception& error) {
    CNFLogAv log(kTraceModule, "qmk_imagew_canvas::SendAction");
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError,
               "module " + module->name + " failed on " + action.code + ": " + error.what());
  } catch (...) {
    // Catches what does not derive from std::exception, so there is no message to log. Stopping it
    // here keeps one failing module from aborting a redraw of the others.
    CNFLogAv log(kTraceModule, "qmk_imagew_canvas::SendAction");
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, "module " + module->name + " failed on " + action.code);
  }
  return false;
}

varn_linkmodule_column* qmk_imagew_canvas::GetColumn(C_LinkedModule* module, const std::string& table,
                                                     const std::string& column) {
  varn_linkmodule_action action;
  action.object_id = table;
  action.code = "xgrid_getcolumn";
  action.argument1 = column;
  action.page = page_number;
  if (!SendAction(module, action)) return nullptr;
  // param carries the answer as an address. The action itself ends with this method, so the column
  // must live in storage the module keeps. Callers have to expect null.
  return reinterpret_cast<varn_linkmodule_column*>(action.param);
}
