/*
 * Gives Lua scripts access to the client, the batch and the document through global objects.
 * Install puts the address of the bindings object in the Lua registry and then creates the
 * globals; callbacks find the object again through From. Install must therefore run before the
 * script, and the object must live as long as scripts can call back. A callback reads its Lua
 * arguments, makes the C++ call inside Guarded and pushes the result. The batch and document
 * handles hold plain pointers and own nothing, so both objects must outlive the script too.
 */
#include "ScriptBindings.h"

#include "CNFLogAv.h"
#include "ScriptBatch.h"
#include "ScriptDocument.h"
#include "varn_client.h"

#include <exception>
#include <stdexcept>
#include <optional>

namespace {

const char* const kBindingsKey = "varn.bindings";
// luaL_checkudata compares a value's metatable with the one registered under these names, so a
// batch passed where a document is expected raises an argument error.
const char* const kDocumentType = "varn.document";
const char* const kBatchType = "varn.batch";

// Host code throws C++ exceptions, Lua unwinds with longjmp: the body runs with every C++
// object inside this frame, and the error is raised only after they are gone.
template <typename Body>
int Guarded(lua_State* state, Body&& body) {
  // Bodies return the number of values they pushed, which is 0 or more, so -1 after the try block
  // means that an exception was caught.
  int results = -1;
  {
    std::string error;
    try {
      results = body();
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "unknown host error";
    }
    if (results < 0) {
      // Level 1 is the code that called the host function, so the message starts with the script's
      // own position. Lua copies the text, which lets the error value outlive the C++ string.
      luaL_where(state, 1);
      lua_pushstring(state, ("host: " + error).c_str());
      lua_concat(state, 2);
    }
  }
  return results < 0 ? lua_error(state) : results;
}

// The explicit size keeps embedded zero bytes. Lua also accepts a number here and converts it to
// text; other types raise an argument error.
std::string Text(lua_State* state, int index) {
  size_t size = 0;
  const char* text = luaL_checklstring(state, index, &size);
  return std::string(text, size);
}

// A missing argument and nil both become an empty text, so the callee cannot tell them from "".
std::string OptionalText(lua_State* state, int index) {
  return lua_isnoneornil(state, index) ? std::string() : Text(state, index);
}

// Flags may be given as booleans or numbers.
int Flag(lua_State* state, int index) {
  // Booleans become 1 or 0, while numbers pass unchanged: 2 stays 2. A missing flag counts as 0.
  if (lua_isboolean(state, index)) return lua_toboolean(state, index);
  return static_cast<int>(luaL_optinteger(state, index, 0));
}

// A missing argument or nil gives 0, but 2.5 raises an error because it has no integer form.
int Integer(lua_State* state, int index) { return static_cast<int>(luaL_optinteger(state, index, 0)); }

void PushText(lua_State* state, const std::string& text) { lua_pushlstring(state, text.data(), text.size()); }

// An absent value becomes nil, which a script can tell from an empty text.
int PushOptional(lua_State* state, const std::optional<std::string>& value) {
  if (value)
    PushText(state, *value);
  else
    lua_pushnil(state);
  return 1;
}

varn_client& Client(lua_State* state) { return ScriptBindings::From(state).client(); }

// Returns the count of pushed values, so a callback can hand this result straight back to Lua.
int PushInteger(lua_State* state, long value) {
  lua_pushinteger(state, value);
  return 1;
}

// The host callbacks, one row each, named as the client's operations.
const luaL_Reg kHostFunctions[] = {
    {"MsgBox",
     [](lua_State* L) {
       return Guarded(L, [&] {
         // C++ leaves the evaluation order of call arguments open. Reading the texts into locals
         // first means that a wrong caption is reported before a wrong text.
         std::string caption = Text(L, 1), text = Text(L, 2);
         return PushInteger(L, Client(L).MsgBox(caption, text, Integer(L, 3), Integer(L, 4)));
       });
     }},
    {"MsgBoxTimeout",
     [](lua_State* L) {
       return Guarded(L, [&] {
         std::string caption = Text(L, 1), text = Text(L, 2);
         long type = Integer(L, 3), language = Integer(L, 4);
         return PushInteger(L, Client(L).MsgBoxTimeout(caption, text, type, language, Integer(L, 5)));
       });
     }},
    {"AddStatusText",
     [](lua_State* L) {
       return Guarded(L, [&] {
         std::string text = Text(L, 1);
         int position = Integer(L, 2);
         Client(L).AddStatusText(text, position, Integer(L, 3));
         return 0;
       });
     }},
    {"UpdateUserButtonBar",
     [](lua_State* L) {
       return Guarded(L, [&] {
         Client(L).UpdateUserButtonBar();
         return 0;
       });
     }},
    {"aut_field_enable",
     [](lua_State* L) {
       return Guarded(L, [&] {
         std::string name = Text(L, 1);
         Client(L).aut_field_enable(name, Flag(L, 2));
         return 0;
       });
     }},
    {"aut_field_setfocus",
     [](lua_State* L) {
       return Guarded(L, [&] {
         Client(L).aut_field_setfocus(Text(L, 1));
         return 0;
       });
     }},
    {"aut_field_show",
     [](lua_State* L) {
       return Guarded(L, [&] {
         std::string name = Text(L, 1);
         Client(L).aut_field_show(name, Flag(L, 2));
         return 0;
       });
     }},
    {"dlg_seloption_prepare",
     [](lua_State* L) {
       return Guarded(L, [&] {
         std::string title = Text(L, 1);
         return PushInteger(L, Client(L).dlg_seloption_prepare(title, OptionalText(L, 2)));
       });
     }},
    {"dlg_seloption_show",
     [](lua_State* L) {
       return Guarded(L, [&] {
         PushText(L, Client(L).dlg_seloption_show());
         return 1;
       });
     }},
    {"dlg_seloption_add_column",
     [](lua_State* L) {
       return Guarded(L, [&] {
         std::string title = Text(L, 1);
         return PushInteger(L, Client(L).dlg_seloption_add_column(title, OptionalText(L, 2)));
       });
     }},
    {"dlg_seloption_add_row",
     [](lua_State* L) {
       return Guarded(L, [&] { return PushInteger(L, Client(L).dlg_seloption_add_row(Text(L, 1))); });
     }},
    {"dlg_seloption_setrowtext",
     [](lua_State* L) {
       return Guarded(L, [&] {
         auto row = static_cast<short>(Integer(L, 1)), column = static_cast<short>(Integer(L, 2));
         Client(L).dlg_seloption_setrowtext(row, column, Text(L, 3));
         return 0;
       });
     }},
    {"dlg_seloption_setparam",
     [](lua_State* L) {
       return Guarded(L, [&] {
         std::string name = Text(L, 1);
         Client(L).dlg_seloption_setparam(name, OptionalText(L, 2));
         return 0;
       });
     }},
    {"vnx_get_variable_value",
     [](lua_State* L) {
       return Guarded(L, [&] {
         std::string name = Text(L, 1);
         // The last two arguments are passed as null; the script receives just the returned text.
         PushText(L, Client(L).vnx_get_variable_value(name, Integer(L, 2), nullptr, nullptr));
         return 1;
       });
     }},
    {"Viewer_SetThumbnailsSize",
     [](lua_State* L) {
       return Guarded(L, [&] {
         Client(L).Viewer_SetThumbnailsSize(static_cast<short>(Integer(L, 1)));
         return 0;
       });
     }},
    {"Viewer_GetThumbnailsSize",
     [](lua_State* L) { return Guarded(L, [&] { return PushInteger(L, Client(L).Viewer_GetThumbnailsSize()); }); }},
    {"show_progress",
     [](lua_State* L) {
       return Guarded(L, [&] {
         int minimum = Integer(L, 1), maximum = Integer(L, 2);
         return PushInteger(L, Client(L).show_progress(minimum, maximum, Integer(L, 3)));
       });
     }},
    {"set_progress_info",
     [](lua_State* L) {
       return Guarded(L, [&] {
         std::string title = Text(L, 1), text = OptionalText(L, 2);
         int position = Integer(L, 3);
         return PushInteger(L, Client(L).set_progress_info(title, text, position, Integer(L, 4)));
       });
     }},
    {"hide_progress", [](lua_State* L) { return Guarded(L, [&] { return PushInteger(L, Client(L).hide_progress()); }); }},
    {"is_progress_canceled",
     [](lua_State* L) { return Guarded(L, [&] { return PushInteger(L, Client(L).is_progress_canceled()); }); }},
    {"is_working", [](lua_State* L) { return Guarded(L, [&] { return PushInteger(L, Client(L).is_working()); }); }},
    {"set_progress_canceled",
     [](lua_State* L) { return Guarded(L, [&] { return PushInteger(L, Client(L).set_progress_canceled()); }); }},
    {nullptr, nullptr},
};

// print(...) writes one trace line of the script's values.
int Print(lua_State* L) {
  return Guarded(L, [&] {
    // Values are converted as tostring does, including __tostring: print("a", 2, nil) gives a, 2
    // and nil with tabs between them.
    std::string line;
    for (int i = 1; i <= lua_gettop(L); ++i) {
      size_t size = 0;
      const char* text = luaL_tolstring(L, i, &size);
      // The text is copied before the pop, because its pointer is only sure to be valid while the
      // value is on the stack. The pop also keeps lua_gettop at the argument count; without it the
      // loop would go on over its own results.
      line += (i > 1 ? "\t" : "") + std::string(text, size);
      lua_pop(L, 1);
    }
    CNFLogAv(Client(L).get_PROGRAM_NAME(), "script::print").syslog("", 0, CNFLogAv::kInformation, line);
    return 0;
  });
}

ScriptDocument& CheckDocument(lua_State* L) {
  // The userdata block holds a pointer: the first dereference reads it, the second reaches the
  // document itself, so changes made through the handle affect the host's object.
  return **static_cast<ScriptDocument**>(luaL_checkudata(L, 1, kDocumentType));
}

ScriptBatch& CheckBatch(lua_State* L) { return **static_cast<ScriptBatch**>(luaL_checkudata(L, 1, kBatchType)); }

// Scripts call these with a colon, as in document:field("x"), so the object is argument 1 and the
// method's own arguments start at 2.
const luaL_Reg kDocumentMethods[] = {
    {"field", [](lua_State* L) { return Guarded(L, [&] { return PushOptional(L, CheckDocument(L).GetFieldValue(Text(L, 2))); }); }},
    {"set_field",
     [](lua_State* L) {
       return Guarded(L, [&] {
         std::string name = Text(L, 2);
         CheckDocument(L).SetFieldValue(name, Text(L, 3));
         return 0;
       });
     }},
    {"property",
     [](lua_State* L) { return Guarded(L, [&] { return PushOptional(L, CheckDocument(L).GetProperty(Text(L, 2))); }); }},
    {"set_property",
     [](lua_State* L) {
       return Guarded(L, [&] {
         std::string name = Text(L, 2);
         CheckDocument(L).SetProperty(name, Text(L, 3));
         return 0;
       });
     }},
    {nullptr, nullptr},
};

const luaL_Reg kBatchMethods[] = {
    {"name",
     [](lua_State* L) {
       return Guarded(L, [&] {
         PushText(L, CheckBatch(L).GetName());
         return 1;
       });
     }},
    {"job_name",
     [](lua_State* L) {
       return Guarded(L, [&] {
         PushText(L, CheckBatch(L).GetJobName());
         return 1;
       });
     }},
    {"document_count", [](lua_State* L) { return Guarded(L, [&] { return PushInteger(L, CheckBatch(L).GetDocumentCount()); }); }},
    {"document",
     [](lua_State* L) {
       // The index is mandatory here: Integer would turn a missing one into 0, and the subtraction
       // into -1. batch:document(1) asks for index 0, and a null document reaches the script as
       // nil.
       return Guarded(L, [&] {
         // Scripts count documents from 1.
         PushScriptDocument(L, CheckBatch(L).GetDocument(static_cast<int>(luaL_checkinteger(L, 2)) - 1));
         return 1;
       });
     }},
    {nullptr, nullptr},
};

// Call this only inside a Guarded body, which turns the exception into a Lua error at the script's
// line.
ScriptDocument& RunDocument(lua_State* L) {
  ScriptDocument* document = ScriptBindings::From(L).document();
  if (!document) throw std::runtime_error("this script runs without a document");
  return *document;
}

// Lua passes the table as argument 1 and the key as argument 2. A field without a value reads as
// nil.
int FieldsIndex(lua_State* L) {
  return Guarded(L, [&] { return PushOptional(L, RunDocument(L).GetFieldValue(Text(L, 2))); });
}

// Arguments are the table, the key and the new value. Assigning nil raises an error, since Text
// demands a value; an empty text is accepted.
int FieldsNewIndex(lua_State* L) {
  return Guarded(L, [&] {
    std::string name = Text(L, 2), value = Text(L, 3);
    RunDocument(L).SetFieldValue(name, value);
    return 0;
  });
}

// Methods go into a separate __index table, where Lua looks up names on a userdata. With
// __metatable set, getmetatable returns "locked" instead of the real table, so scripts cannot
// reach the methods' table that way. The stack is left as it was found.
void NewType(lua_State* L, const char* name, const luaL_Reg* methods) {
  luaL_newmetatable(L, name);
  lua_newtable(L);
  luaL_setfuncs(L, methods, 0);
  lua_setfield(L, -2, "__index");
  lua_pushstring(L, "locked");
  lua_setfield(L, -2, "__metatable");
  lua_pop(L, 1);
}

}  // namespace

ScriptBindings::ScriptBindings(varn_client& client, ScriptBatch* batch, ScriptDocument* document)
    : client_(client), batch_(batch), document_(document) {}

// The registry is out of reach for plain script code, unlike a global, and gives each Lua state
// its own bindings.
ScriptBindings& ScriptBindings::From(lua_State* state) {
  lua_getfield(state, LUA_REGISTRYINDEX, kBindingsKey);
  auto* bindings = static_cast<ScriptBindings*>(lua_touserdata(state, -1));
  lua_pop(state, 1);
  return *bindings;
}

// InstallDocumentType must come before PushScriptDocument: luaL_setmetatable looks the type up by
// name, and before registration it would find nothing, leaving a handle without methods.
void ScriptBindings::Install(lua_State* state, int flag, const std::string& label) {
  lua_pushlightuserdata(state, this);
  lua_setfield(state, LUA_REGISTRYINDEX, kBindingsKey);
  InstallHost(state);
  InstallDocumentType(state);
  InstallBatch(state);
  InstallFields(state);
  PushScriptDocument(state, document_);
  lua_setglobal(state, "document");
  PushText(state, label);
  lua_setglobal(state, "event");
  lua_pushinteger(state, flag);
  lua_setglobal(state, "flag");
  // ScriptSandbox removes the standard print; this one takes its place and writes to the trace
  // log.
  lua_pushcfunction(state, Print);
  lua_setglobal(state, "print");
}

void ScriptBindings::InstallHost(lua_State* state) {
  lua_newtable(state);
  luaL_setfuncs(state, kHostFunctions, 0);
  lua_setglobal(state, "host");
}

void ScriptBindings::InstallDocumentType(lua_State* state) { NewType(state, kDocumentType, kDocumentMethods); }

void ScriptBindings::InstallBatch(lua_State* state) {
  NewType(state, kBatchType, kBatchMethods);
  // Without a batch the global is nil, so a script can test for it before calling a method.
  if (!batch_) {
    lua_pushnil(state);
  } else {
    *static_cast<ScriptBatch**>(lua_newuserdatauv(state, sizeof(ScriptBatch*), 0)) = batch_;
    luaL_setmetatable(state, kBatchType);
  }
  lua_setglobal(state, "batch");
}

// The table itself stays empty, because Lua consults __index and __newindex only for keys that are
// absent. Plain reads and assignments on fields thus keep going to the document; a value stored in
// the table would hide later changes.
void ScriptBindings::InstallFields(lua_State* state) {
  lua_newtable(state);
  lua_newtable(state);
  lua_pushcfunction(state, FieldsIndex);
  lua_setfield(state, -2, "__index");
  lua_pushcfunction(state, FieldsNewIndex);
  lua_setfield(state, -2, "__newindex");
  lua_setmetatable(state, -2);
  lua_setglobal(state, "fields");
}

// Each call creates a new handle, so two handles of the same document do not compare equal in Lua.
// Collecting a handle leaves the document untouched.
void PushScriptDocument(lua_State* state, ScriptDocument* document) {
  if (!document) {
    lua_pushnil(state);
    return;
  }
  *static_cast<ScriptDocument**>(lua_newuserdatauv(state, sizeof(ScriptDocument*), 0)) = document;
  luaL_setmetatable(state, kDocumentType);
}
