/*
 * Turns a script run into 1 or 0, with standard exceptions from the host side caught and kept as
 * text beside the script's own errors.
 */
#include "CScripter.h"

#include "ScriptBindings.h"

#include <exception>

CScripter::CScripter() = default;
CScripter::~CScripter() = default;

int CScripter::Run(varn_client& client, ScriptBatch* batch, const std::string& source, ScriptDocument* document,
                   int flag, const std::string& label) {
  last_error_.clear();
  // Names the chunk by the label, else the script name, else "script"; the bindings still get the
  // label as passed, even when empty.
  std::string chunk = !label.empty() ? label : !script_name_.empty() ? script_name_ : "script";
  try {
    // The bindings outlive the state: finalizers run while the state closes may call them.
    ScriptBindings bindings(client, batch, document);
    ScriptSandbox sandbox(limits_);
    auto install = [&](lua_State* state) { bindings.Install(state, flag, label); };
    // The source runs only if Prepare succeeded, so last_error_ keeps the first failure.
    return sandbox.Prepare(install, last_error_) && sandbox.Run(source, chunk, last_error_) ? 1 : 0;
  } catch (const std::exception& e) {
    last_error_ = std::string("Script host error: ") + e.what();
    return 0;
  }
}
