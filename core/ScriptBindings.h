#pragma once
// The objects a script sees: `host` (the client's callbacks: message boxes, status text,
// field requests, the selection dialog, progress, variables, thumbnails), `batch`,
// `document`, `fields` (the document's index fields by name), `event` and `flag`.

#include <lua5.4/lua.hpp>

#include <string>

class ScriptBatch;
class ScriptDocument;
class varn_client;

class ScriptBindings {
 public:
  ScriptBindings(varn_client& client, ScriptBatch* batch, ScriptDocument* document);

  void Install(lua_State* state, int flag, const std::string& label);

  varn_client& client() { return client_; }
  ScriptBatch* batch() { return batch_; }
  ScriptDocument* document() { return document_; }

  static ScriptBindings& From(lua_State* state);

 private:
  void InstallHost(lua_State* state);
  void InstallBatch(lua_State* state);
  void InstallDocumentType(lua_State* state);
  void InstallFields(lua_State* state);

  varn_client& client_;
  ScriptBatch* batch_;
  ScriptDocument* document_;
};

// Pushes a document object (nil for nullptr); used for `document` and batch:document(i).
void PushScriptDocument(lua_State* state, ScriptDocument* document);
