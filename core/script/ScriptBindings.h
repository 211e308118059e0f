#pragma once
// The objects a script sees: `host` (the client's callbacks: message boxes, status text,
// field requests, the selection dialog, progress, variables, thumbnails), `batch`,
// `document`, `fields` (the document's index fields by name), `buttons` (the job's user
// buttons), `event` and `flag`.

#include <lua5.4/lua.hpp>

#include <string>

class ScriptBatch;
class ScriptDocument;
class varn_client;

// What a host call gives the script. It lives in the bindings, not in the call's frame, so
// that pushing it (a Lua memory error may leave by longjmp) skips no C++ destructor.
struct HostResult {
  enum class Kind { None, Nil, Integer, Boolean, Text, Document };
  Kind kind = Kind::None;
  long integer = 0;
  std::string text;
  ScriptDocument* document = nullptr;
  std::string error;
};

class ScriptBindings {
 public:
  ScriptBindings(varn_client& client, ScriptBatch* batch, ScriptDocument* document);

  void Install(lua_State* state, int flag, const std::string& label);

  varn_client& client() { return client_; }
  ScriptBatch* batch() { return batch_; }
  ScriptDocument* document() { return document_; }
  HostResult& result() { return result_; }

  static ScriptBindings& From(lua_State* state);

 private:
  void InstallHost(lua_State* state);
  void InstallBatch(lua_State* state);
  void InstallDocumentType(lua_State* state);
  void InstallFields(lua_State* state);
  void InstallButtons(lua_State* state);

  varn_client& client_;
  ScriptBatch* batch_;
  ScriptDocument* document_;
  HostResult result_;
};

// Pushes a document object (nil for nullptr); used for `document` and batch:document(i).
void PushScriptDocument(lua_State* state, ScriptDocument* document);
