// The client's script runs: a script of the job's events on a batch and its document, and a
// procedure of a stand-alone script. The host interface fixes both on the client; they live
// with the script host that runs them.
#include "client/varn_client.h"
#include "log/CNFLogAv.h"
#include "script/CScripter.h"

int varn_client::RunScriptingContext(ScriptBatch* batch, CScripter* host, const std::string& source,
                                     ScriptDocument* document, int flag, const std::string& label) {
  CNFLogAv log(program_name_, "varn_client::RunScriptingContext");
  CScripter own_host;
  CScripter& scripter = host ? *host : own_host;
  ++working_;
  int result = scripter.Run(*this, batch, source, document, flag, label);
  --working_;
  if (result) return 1;
  log.syslog(__FILE__, __LINE__, CNFLogAv::kError, label + ": " + scripter.last_error());
  AddStatusText("Script error (" + label + "): " + scripter.last_error(), 0, 0);
  return 0;
}

int varn_client::RunVBScriptProc(const std::string& script, const std::string& procedure, const std::string& context,
                                 const std::vector<std::string>& inputs, std::vector<std::string>& outputs,
                                 std::string& error) {
  ScriptSandbox sandbox{ScriptLimits{}};
  outputs.clear();
  ++working_;
  const bool done = sandbox.Run(script, context, error) && sandbox.Call(procedure, inputs, outputs, error);
  --working_;
  if (done) return 1;
  outputs.clear();
  CNFLogAv(program_name_, "varn_client::RunVBScriptProc")
      .syslog(__FILE__, __LINE__, CNFLogAv::kError, context + " " + procedure + ": " + error);
  return 0;
}
