// The capture-table panel's calls on its modules. Every call is checked: a failing one (an
// error result or an exception) is logged and ends the step it belongs to; the panel and the
// session go on.

#include "qmk_xgrid_panel.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/canvas/xgrid/IZuriGridPanel.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/log/CNFLogAv.h>
#include <core/xls/Cxaccfield.h>

#include <cstdint>
#include <exception>
#include <functional>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
// Upper limit given to LoadFile for a module's definition file: 16 * 1024 * 1024 = 16777216 bytes.
constexpr std::size_t kMaxDefinitionBytes = 16 * 1024 * 1024;

void LogFailure(const qmk_xgrid_table& slot, const char* member, const std::string& reason) {
  CNFLogAv log(kTraceModule, "qmk_xgrid_panel::ModuleCall");
  log.syslog(__FILE__, __LINE__, CNFLogAv::kError,
             "capture table " + std::to_string(slot.number) + ": " + member + " failed: " + reason);
}

// Runs one module call; false (logged) when it fails.
bool Call(const qmk_xgrid_table& slot, const char* member, const std::function<platform::HRESULT()>& call) {
  try {
    const platform::HRESULT result = call();
    if (platform::Succeeded(result)) return true;
    // The unsigned cast prints a failing, negative result as a positive number: 0x80004005 is
    // logged as 2147500037.
    LogFailure(slot, member, "result " + std::to_string(static_cast<std::uint32_t>(result)));
  } catch (const std::exception& error) {
    LogFailure(slot, member, error.what());
  } catch (...) {
    LogFailure(slot, member, "unknown exception");
  }
  return false;
}

}  // namespace

// On failure the slot keeps the module it had, which may be none. ConfigureModule and SaveModule
// use slot.module without testing it, so the caller must check it first; the other methods return
// early on an empty slot.
void qmk_xgrid_panel::CreateModule(qmk_xgrid_table& slot, const std::string&) {
  auto made = CreateZuriGridPanel(slot.number);
  if (!made) {
    LogFailure(slot, "create", made.error);
    return;
  }
  slot.module = std::move(made.object);
}

void qmk_xgrid_panel::ConfigureModule(qmk_xgrid_table& slot, const std::string& prog_id) {
  IZuriGridPanel& module = *slot.module;
  const std::string folder = JobConfigDir();
  short result = 0;
  std::int32_t state = 0;
  std::string definition;
  // The && chain stops at the first failing call, so no later step runs on a module that is only
  // partly set up. The definition path comes from the last call and is read only when all seven
  // succeeded.
  const bool configured =
      Call(slot, "SetViewer",
           [&] { return module.SetViewer(canvas && canvas->viewer_bridge ? canvas->viewer_bridge.get() : nullptr); }) &&
      Call(slot, "SetModuleName", [&] { return module.SetModuleName(prog_id); }) &&
      Call(slot, "SetClient", [&] { return module.SetClient(nullptr); }) &&
      Call(slot, "SetBatch", [&] { return module.SetBatch(batch ? batch->GetCOMInterface(0) : nullptr); }) &&
      Call(slot, "OpenConfig", [&] { return module.OpenConfig(folder, result); }) &&
      Call(slot, "InitState", [&] { return module.InitState(-1, state); }) &&
      Call(slot, "GetDefinitionFile", [&] { return module.GetDefinitionFile(folder, definition); });
  if (!configured) return;
  // Reached only after a complete setup; a failed one leaves slot.definition as it was.
  slot.definition.InitXMLDoc();
  slot.definition.LoadFile(definition, kMaxDefinitionBytes);  // a missing file gives no columns
}

std::string qmk_xgrid_panel::DataFileOf(qmk_xgrid_table& slot) {
  std::string path;
  if (!slot.module || !document) return path;
  // The module may have written part of the path before it failed or threw, so the text is cleared
  // and the caller sees either a full answer or an empty one.
  if (!Call(slot, "GetDataFile",
            [&] { return slot.module->GetDataFile(reinterpret_cast<std::intptr_t>(document), path); }))
    path.clear();
  return path;
}

void qmk_xgrid_panel::PassDocument(qmk_xgrid_table& slot) {
  if (!slot.module) return;
  IZuriGridPanel& module = *slot.module;
  short result = 0;
  // Without a canvas the module is told page 0 of 0.
  const short page = static_cast<short>(canvas ? canvas->page_number : 0);
  const short count = static_cast<short>(canvas ? canvas->page_count : 0);
  // The batch goes in before the document, and the page numbers only after LoadData succeeded. A
  // null document is passed on too, whereas DataFileOf returns early for one.
  Call(slot, "SetBatch", [&] { return module.SetBatch(batch ? batch->GetCOMInterface(0) : nullptr); }) &&
      Call(slot, "SetDocument", [&] { return module.SetDocument(reinterpret_cast<std::intptr_t>(document)); }) &&
      Call(slot, "LoadData", [&] { return module.LoadData("", result); }) &&
      Call(slot, "SetPageInfo", [&] { return module.SetPageInfo(page, count); });
}

// The data is saved only when the configuration was saved first. The slot must hold a module.
void qmk_xgrid_panel::SaveModule(qmk_xgrid_table& slot) {
  IZuriGridPanel& module = *slot.module;
  short result = 0;
  Call(slot, "SaveConfig", [&] { return module.SaveConfig(JobConfigDir(), result); }) &&
      Call(slot, "SaveData", [&] { return module.SaveData("", result); });
}

void qmk_xgrid_panel::CloseModule(qmk_xgrid_table& slot) {
  if (!slot.module) return;
  // Call turns a failing Close into a log entry, so the module is released either way and a second
  // CloseModule finds an empty slot.
  Call(slot, "Close", [&] { return slot.module->Close(); });
  slot.module.Reset();
}
