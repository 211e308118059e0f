#pragma once
// One run of a job's or a field's script: what the host sets on the run (editor description,
// script name, localising hooks, limits) and the outcome of the run. The script runs in Lua
// through ScriptSandbox, with the objects that ScriptBindings gives it.

#include "ScriptSandbox.h"

#include <string>

class ScriptBatch;
class ScriptDocument;
class varn_client;

class CScripter {
 public:
  using LocalizeTextCallback = std::string (*)(void* context, const std::string& text);
  using LocalizeWindowCallback = void (*)(void* context, void* window, int flag);

  CScripter();
  virtual ~CScripter();
  CScripter(const CScripter&) = delete;
  CScripter& operator=(const CScripter&) = delete;

  void SetEditorDescription(const std::string& description) { editor_description_ = description; }
  void SetScriptName(const std::string& name) { script_name_ = name; }
  void SetLocalizeCallbacks(void* context, LocalizeTextCallback text, LocalizeWindowCallback window) {
    localize_text_ = text;
    localize_window_ = window;
    localize_context_ = context;
  }
  void SetLimits(const ScriptLimits& limits) { limits_ = limits; }

  // Runs the source in a fresh sandbox on the client's callbacks; 1 on success, else 0 with
  // the reason in last_error().
  int Run(varn_client& client, ScriptBatch* batch, const std::string& source, ScriptDocument* document, int flag,
          const std::string& label);

  const std::string& editor_description() const { return editor_description_; }
  const std::string& script_name() const { return script_name_; }
  LocalizeTextCallback localize_text() const { return localize_text_; }
  LocalizeWindowCallback localize_window() const { return localize_window_; }
  void* localize_context() const { return localize_context_; }
  const ScriptLimits& limits() const { return limits_; }
  const std::string& last_error() const { return last_error_; }

 private:
  std::string editor_description_;
  std::string script_name_;
  LocalizeTextCallback localize_text_ = nullptr;
  LocalizeWindowCallback localize_window_ = nullptr;
  void* localize_context_ = nullptr;
  ScriptLimits limits_;
  std::string last_error_;
};
