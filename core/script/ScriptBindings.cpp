/*
 * Gives a Lua script its view of the running batch, its documents, the job's user buttons and the
 * client's operations, as global tables and userdata. Install stores the ScriptBindings pointer in
 * the Lua registry, registers the metatables and sets the globals; From finds the pointer again
 * when a script calls back. A typical binding checks its arguments and passes a lambda to Guarded,
 * which runs it through RunHost and then either pushes the shared HostResult or raises it as a Lua
 * error. The userdata hold bare pointers, so the bindings, batch, documents and button list must
 * outlive the script's use of them.
 */
#include "ScriptBindings.h"

#include "ScriptBatch.h"
#include "ScriptDocument.h"
#include "client/varn_client.h"
#include "job/varn_user_button.h"
#include "log/CNFLogAv.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// These names share one table, the Lua registry: the first holds the bindings pointer, the others
// the metatables that luaL_newmetatable stores there. They must therefore stay distinct.
const char* const kBindingsKey = "varn.bindings";
const char* const kDocumentType = "varn.document";
const char* const kBatchType = "varn.batch";
const char* const kButtonsType = "varn.buttons";
const char* const kButtonType = "varn.button";

// A binding reads and checks its Lua arguments first, while no C++ object with a destructor
// exists (a failed check leaves by longjmp). The host part then runs on those values, with
// no Lua call, catching C++ exceptions; its outcome is kept in the bindings' HostResult, and
// only after the host part's objects are gone is it pushed or raised.
void Fail(HostResult& result, const char* error) noexcept {
  // Copying the message may itself throw for lack of memory, and this function is noexcept, so an
  // escaping exception would end the process. The fallback is an empty text, which the script sees
  // as a bare "host: ".
  try {
    result.error = error;
  } catch (...) {
    result.error.clear();
  }
}

template <typename Body>
bool RunHost(ScriptBindings& bindings, Body& body) noexcept {
  HostResult& result = bindings.result();
  // A body that sets nothing must yield no value, so the kind left by the previous call is reset.
  // The old text, integer and document may stay, because PushResult reads just the member that the
  // kind selects.
  result.kind = HostResult::Kind::None;
  result.error.clear();
  try {
    body(bindings, result);
    return true;
  } catch (const std::exception& e) {
    // The text behind what() may die with the exception at the end of this handler, so it is
    // copied now.
    Fail(result, e.what());
  } catch (...) {
    Fail(result, "unknown host error");
  }
  return false;
}

// Returns the number of values pushed, as Lua expects from a C function. None gives the script no
// value at all, while Nil gives it one real nil: select("#", ...) counts 0 for the first and 1 for
// the second.
int PushResult(lua_State* state, const HostResult& result) {
  switch (result.kind) {
    case HostResult::Kind::None:
      return 0;
    case HostResult::Kind::Nil:
      lua_pushnil(state);
      break;
    case HostResult::Kind::Integer:
      lua_pushinteger(state, result.integer);
      break;
    case HostResult::Kind::Text:
      lua_pushlstring(state, result.text.data(), result.text.size());
      break;
    case HostResult::Kind::Boolean:
      // A Boolean result travels in the integer member as 0 or 1.
      lua_pushboolean(state, result.integer != 0);
      break;
    case HostResult::Kind::Document:
      PushScriptDocument(state, result.document);
      break;
  }
  return 1;
}

template <typename Body>
int Guarded(lua_State* state, Body&& body) {
  // This call may raise a Lua error, which is harmless here: the bodies capture references to
  // views, numbers and host objects, so a longjmp skips no destructor.
  ScriptBindings& bindings = ScriptBindings::From(state);
  if (RunHost(bindings, body)) return PushResult(state, bindings.result());
  // Level 1 is the function that called the binding, so the message starts with the script's own
  // position, as in "order:7: host: the user button is gone". The two pieces are joined into one
  // error value, and lua_error does not return.
  luaL_where(state, 1);
  lua_pushfstring(state, "host: %s", bindings.result().error.c_str());
  lua_concat(state, 2);
  return lua_error(state);
}

void SetInteger(HostResult& result, long value) {
  result.kind = HostResult::Kind::Integer;
  result.integer = value;
}

void SetText(HostResult& result, std::string value) {
  result.text = std::move(value);
  result.kind = HostResult::Kind::Text;
}

// Keeps an absent value apart from an empty one: nullopt becomes nil, while an empty string stays
// "", which counts as true in a Lua condition.
void SetOptional(HostResult& result, std::optional<std::string> value) {
  if (value)
    SetText(result, std::move(*value));
  else
    result.kind = HostResult::Kind::Nil;
}

// Views into the Lua stack: valid while the argument stays there, which it does for the call.
std::string_view Text(lua_State* state, int index) {
  // luaL_checklstring also takes a number and turns the stack slot itself into a string, so 5
  // arrives as "5" and the view points at that converted text. The explicit size keeps embedded
  // zero bytes.
  size_t size = 0;
  const char* text = luaL_checklstring(state, index, &size);
  return {text, size};
}

// An omitted or nil argument becomes an empty view, so the host operation cannot tell it from "".
// Any other value still has to pass the check in Text.
std::string_view OptionalText(lua_State* state, int index) {
  return lua_isnoneornil(state, index) ? std::string_view() : Text(state, index);
}

// The copy allocates and may throw, so it belongs inside a body run by Guarded, not among the
// argument checks before it.
std::string Str(std::string_view text) { return std::string(text); }

// Flags may be given as booleans or numbers.
int Flag(lua_State* state, int index) {
  // Booleans are handled first because luaL_optinteger would raise an error on them. So true gives
  // 1, false or a missing argument gives 0, and a number such as 2 stays 2.
  if (lua_isboolean(state, index)) return lua_toboolean(state, index);
  return static_cast<int>(luaL_optinteger(state, index, 0));
}

// A missing or nil argument counts as 0, which lets scripts leave out trailing numbers; a value
// with a fraction, such as 2.5, raises an argument error.
int Integer(lua_State* state, int index) { return static_cast<int>(luaL_optinteger(state, index, 0)); }

void PushText(lua_State* state, const std::string& text) { lua_pushlstring(state, text.data(), text.size()); }

// The host callbacks, one row each, named as the client's operations.
const luaL_Reg kHostFunctions[] = {
    {"MsgBox",
     [](lua_State* L) {
       // Declarators are evaluated from left to right, so a call with several bad arguments
       // reports the first of them.
       auto caption = Text(L, 1), text = Text(L, 2);
       int type = Integer(L, 3), reserved = Integer(L, 4);
       return Guarded(L, [&](ScriptBindings& b, HostResult& r) {
         SetInteger(r, b.client().MsgBox(Str(caption), Str(text), type, reserved));
       });
     }},
    {"MsgBoxTimeout",
     [](lua_State* L) {
       auto caption = Text(L, 1), text = Text(L, 2);
       int type = Integer(L, 3), language = Integer(L, 4), timeout = Integer(L, 5);
       return Guarded(L, [&](ScriptBindings& b, HostResult& r) {
         SetInteger(r, b.client().MsgBoxTimeout(Str(caption), Str(text), type, language, timeout));
       });
     }},
    {"AddStatusText",
     [](lua_State* L) {
       auto text = Text(L, 1);
       int position = Integer(L, 2), total = Integer(L, 3);
       // The body leaves the result kind at None, so this call returns no value to the script.
       return Guarded(L, [&](ScriptBindings& b, HostResult&) { b.client().AddStatusText(Str(text), position, total); });
     }},
    {"UpdateUserButtonBar",
     [](lua_State* L) { return Guarded(L, [](ScriptBindings& b, HostResult&) { b.client().UpdateUserButtonBar(); }); }},
    {"aut_field_enable",
     [](lua_State* L) {
       auto name = Text(L, 1);
       int flag = Flag(L, 2);
       return Guarded(L, [&](ScriptBindings& b, HostResult&) { b.client().aut_field_enable(Str(name), flag); });
     }},
    {"aut_field_setfocus",
     [](lua_State* L) {
       auto name = Text(L, 1);
       return Guarded(L, [&](ScriptBindings& b, HostResult&) { b.client().aut_field_setfocus(Str(name)); });
     }},
    {"aut_field_show",
     [](lua_State* L) {
       auto name = Text(L, 1);
       int flag = Flag(L, 2);
       return Guarded(L, [&](ScriptBindings& b, HostResult&) { b.client().aut_field_show(Str(name), flag); });
     }},
    {"dlg_seloption_prepare",
     [](lua_State* L) {
       auto title = Text(L, 1), text = OptionalText(L, 2);
       return Guarded(L, [&](ScriptBindings& b, HostResult& r) {
         SetInteger(r, b.client().dlg_seloption_prepare(Str(title), Str(text)));
       });
     }},
    {"dlg_seloption_show",
     [](lua_State* L) {
       return Guarded(L, [](ScriptBindings& b, HostResult& r) { SetText(r, b.client().dlg_seloption_show()); });
     }},
    {"dlg_seloption_add_column",
     [](lua_State* L) {
       auto title = Text(L, 1), format = OptionalText(L, 2);
       return Guarded(L, [&](ScriptBindings& b, HostResult& r) {
         SetInteger(r, b.client().dlg_seloption_add_column(Str(title), Str(format)));
       });
     }},
    {"dlg_seloption_add_row",
     [](lua_State* L) {
       auto value = Text(L, 1);
       return Guarded(
           L, [&](ScriptBindings& b, HostResult& r) { SetInteger(r, b.client().dlg_seloption_add_row(Str(value))); });
     }},
    {"dlg_seloption_setrowtext",
     [](lua_State* L) {
       // Row and column count as 0 when nil is passed, but the text in third place is required.
       auto row = static_cast<short>(Integer(L, 1)), column = static_cast<short>(Integer(L, 2));
       auto text = Text(L, 3);
       return Guarded(
           L, [&](ScriptBindings& b, HostResult&) { b.client().dlg_seloption_setrowtext(row, column, Str(text)); });
     }},
    {"dlg_seloption_setparam",
     [](lua_State* L) {
       auto name = Text(L, 1), value = OptionalText(L, 2);
       return Guarded(
           L, [&](ScriptBindings& b, HostResult&) { b.client().dlg_seloption_setparam(Str(name), Str(value)); });
     }},
    {"vnx_get_variable_value",
     [](lua_State* L) {
       auto name = Text(L, 1);
       int flags = Integer(L, 2);
       return Guarded(L, [&](ScriptBindings& b, HostResult& r) {
         SetText(r, b.client().vnx_get_variable_value(Str(name), flags, nullptr, nullptr));
       });
     }},
    {"Viewer_SetThumbnailsSize",
     [](lua_State* L) {
       auto size = static_cast<short>(Integer(L, 1));
       return Guarded(L, [&](ScriptBindings& b, HostResult&) { b.client().Viewer_SetThumbnailsSize(size); });
     }},
    {"Viewer_GetThumbnailsSize",
     [](lua_State* L) {
       return Guarded(L,
                      [](ScriptBindings& b, HostResult& r) { SetInteger(r, b.client().Viewer_GetThumbnailsSize()); });
     }},
    {"show_progress",
     [](lua_State* L) {
       int minimum = Integer(L, 1), maximum = Integer(L, 2), flags = Integer(L, 3);
       return Guarded(L, [&](ScriptBindings& b, HostResult& r) {
         SetInteger(r, b.client().show_progress(minimum, maximum, flags));
       });
     }},
    {"set_progress_info",
     [](lua_State* L) {
       auto title = Text(L, 1), text = OptionalText(L, 2);
       int position = Integer(L, 3), total = Integer(L, 4);
       return Guarded(L, [&](ScriptBindings& b, HostResult& r) {
         SetInteger(r, b.client().set_progress_info(Str(title), Str(text), position, total));
       });
     }},
    {"hide_progress",
     [](lua_State* L) {
       return Guarded(L, [](ScriptBindings& b, HostResult& r) { SetInteger(r, b.client().hide_progress()); });
     }},
    {"is_progress_canceled",
     [](lua_State* L) {
       // The answer reaches the script as a number, and 0 is true in Lua, so a script has to
       // compare it with 0 instead of using it directly as a condition.
       return Guarded(L, [](ScriptBindings& b, HostResult& r) { SetInteger(r, b.client().is_progress_canceled()); });
     }},
    {"is_working",
     [](lua_State* L) {
       return Guarded(L, [](ScriptBindings& b, HostResult& r) { SetInteger(r, b.client().is_working()); });
     }},
    {"set_progress_canceled",
     [](lua_State* L) {
       return Guarded(L, [](ScriptBindings& b, HostResult& r) { SetInteger(r, b.client().set_progress_canceled()); });
     }},
    {nullptr, nullptr},
};

// print(...) writes one trace line of the script's values. The line is built in Lua first:
// a __tostring may raise or be stopped by the limits.
int Print(lua_State* L) {
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  for (int i = 1, count = lua_gettop(L); i <= count; ++i) {
    if (i > 1) luaL_addchar(&buffer, '\t');
    // luaL_tolstring pushes the text of the value and luaL_addvalue takes it off again. The buffer
    // may keep its own data on the stack, so pushes and pops between its calls have to balance.
    luaL_tolstring(L, i, nullptr);
    luaL_addvalue(&buffer);
  }
  luaL_pushresult(&buffer);
  size_t size = 0;
  // The string stays on the stack until Print returns, so the view remains valid through the host
  // part without another Lua call.
  const char* text = lua_tolstring(L, -1, &size);
  std::string_view line(text, size);
  return Guarded(L, [&](ScriptBindings& b, HostResult&) {
    // The trace object is created inside the body, so it is destroyed before any Lua error is
    // raised, and an exception from it becomes a script error.
    CNFLogAv(b.client().get_PROGRAM_NAME(), "script::print").syslog("", 0, CNFLogAv::kInformation, Str(line));
  });
}

ScriptDocument& CheckDocument(lua_State* L) {
  // The userdata block holds a pointer to the host's document, hence the two dereferences. A wrong
  // first argument raises a Lua error, for example when a script writes document.field("x") with a
  // dot instead of a colon.
  return **static_cast<ScriptDocument**>(luaL_checkudata(L, 1, kDocumentType));
}

ScriptBatch& CheckBatch(lua_State* L) { return **static_cast<ScriptBatch**>(luaL_checkudata(L, 1, kBatchType)); }

// Scripts call these with a colon, so the object is argument 1 and the script's own arguments
// start at 2.
const luaL_Reg kDocumentMethods[] = {
    {"field",
     [](lua_State* L) {
       ScriptDocument& document = CheckDocument(L);
       auto name = Text(L, 2);
       return Guarded(L, [&](ScriptBindings&, HostResult& r) { SetOptional(r, document.GetFieldValue(Str(name))); });
     }},
    {"set_field",
     [](lua_State* L) {
       ScriptDocument& document = CheckDocument(L);
       // A number is accepted as a value and handed over as text, 12 as "12". Nil is refused, so a
       // script cannot clear a field by setting it to nil.
       auto name = Text(L, 2), value = Text(L, 3);
       return Guarded(L, [&](ScriptBindings&, HostResult&) { document.SetFieldValue(Str(name), Str(value)); });
     }},
    {"property",
     [](lua_State* L) {
       ScriptDocument& document = CheckDocument(L);
       auto name = Text(L, 2);
       return Guarded(L, [&](ScriptBindings&, HostResult& r) { SetOptional(r, document.GetProperty(Str(name))); });
     }},
    {"set_property",
     [](lua_State* L) {
       ScriptDocument& document = CheckDocument(L);
       auto name = Text(L, 2), value = Text(L, 3);
       return Guarded(L, [&](ScriptBindings&, HostResult&) { document.SetProperty(Str(name), Str(value)); });
     }},
    {nullptr, nullptr},
};

const luaL_Reg kBatchMethods[] = {
    {"name",
     [](lua_State* L) {
       ScriptBatch& batch = CheckBatch(L);
       return Guarded(L, [&](ScriptBindings&, HostResult& r) { SetText(r, batch.GetName()); });
     }},
    {"job_name",
     [](lua_State* L) {
       ScriptBatch& batch = CheckBatch(L);
       return Guarded(L, [&](ScriptBindings&, HostResult& r) { SetText(r, batch.GetJobName()); });
     }},
    {"document_count",
     [](lua_State* L) {
       ScriptBatch& batch = CheckBatch(L);
       return Guarded(L, [&](ScriptBindings&, HostResult& r) { SetInteger(r, batch.GetDocumentCount()); });
     }},
    {"document",
     [](lua_State* L) {
       ScriptBatch& batch = CheckBatch(L);
       // Unlike the optional numbers of the host functions, this one is required, and leaving it
       // out raises an argument error.
       lua_Integer number = luaL_checkinteger(L, 2);
       return Guarded(L, [&](ScriptBindings&, HostResult& r) {
         // Scripts count documents from 1.
         r.document = batch.GetDocument(static_cast<int>(number) - 1);
         // A null document keeps this kind too, and PushScriptDocument turns it into nil. So
         // batch:document(0) asks for index -1, which is out of range, and gives nil.
         r.kind = HostResult::Kind::Document;
       });
     }},
    {nullptr, nullptr},
};

// The `fields` table exists even in a run without a document, so the check comes at the first
// access. It throws, and must therefore be called inside a body, where Guarded turns the exception
// into a script error.
ScriptDocument& RunDocument(ScriptBindings& bindings) {
  ScriptDocument* document = bindings.document();
  if (!document) throw std::runtime_error("this script runs without a document");
  return *document;
}

int FieldsIndex(lua_State* L) {
  // Argument 1 is the `fields` table and argument 2 the key. A numeric key is converted to text,
  // so fields[3] asks for the field named "3".
  auto name = Text(L, 2);
  return Guarded(L, [&](ScriptBindings& b, HostResult& r) { SetOptional(r, RunDocument(b).GetFieldValue(Str(name))); });
}

int FieldsNewIndex(lua_State* L) {
  // Assigning nil raises a type error before the document is touched, as Text demands a string or
  // number.
  auto name = Text(L, 2), value = Text(L, 3);
  return Guarded(L, [&](ScriptBindings& b, HostResult&) { RunDocument(b).SetFieldValue(Str(name), Str(value)); });
}

// `buttons[i]` (from 1) is one of the job's user buttons; its keys read and change the
// definition: "caption", "tooltip", "key", "style" and "script" are texts, "visible" and
// "enabled" flags. A button object only names its place: the list stays the job's.
struct ButtonRef {
  std::vector<varn_user_button>* list;
  // Counted from 0, while scripts count from 1. An index survives a reallocation of the vector,
  // where a pointer to the element would dangle.
  int index;
};

std::vector<varn_user_button>& CheckButtons(lua_State* L) {
  return **static_cast<std::vector<varn_user_button>**>(luaL_checkudata(L, 1, kButtonsType));
}

ButtonRef& CheckButton(lua_State* L) { return *static_cast<ButtonRef*>(luaL_checkudata(L, 1, kButtonType)); }

varn_user_button& ButtonOf(const ButtonRef& ref) {
  // Checked at each access because the list may have shrunk since the script fetched the button: a
  // reference to index 2 fails once two buttons are left. If the list was reordered, the reference
  // means whichever button now stands at that place.
  if (ref.index < 0 || ref.index >= static_cast<int>(ref.list->size()))
    throw std::runtime_error("the user button is gone");
  return (*ref.list)[ref.index];
}

// Returns a pointer to the member so that reading and writing share one table of names; nullptr
// means the key is not a text key. The script's "key" and "style" map to key_text and style_class.
std::string* ButtonText(varn_user_button& button, std::string_view key) {
  if (key == "caption") return &button.caption;
  if (key == "tooltip") return &button.tooltip;
  if (key == "key") return &button.key_text;
  if (key == "style") return &button.style_class;
  if (key == "script") return &button.script;
  return nullptr;
}

bool* ButtonFlag(varn_user_button& button, std::string_view key) {
  if (key == "visible") return &button.visible;
  if (key == "enabled") return &button.enabled;
  return nullptr;
}

int ButtonsLength(lua_State* L) {
  std::vector<varn_user_button>& list = CheckButtons(L);
  // The size is read from the job's list at the time of the call, so #buttons follows changes made
  // during the run.
  return Guarded(L, [&](ScriptBindings&, HostResult& r) { SetInteger(r, static_cast<long>(list.size())); });
}

int ButtonsIndex(lua_State* L) {
  std::vector<varn_user_button>& list = CheckButtons(L);
  // A key that is not an integer, as in buttons.caption, raises an error instead of giving nil.
  const lua_Integer number = luaL_checkinteger(L, 2);
  // The range is tested on the full Lua integer before it is narrowed to int. Nil past the end is
  // what makes ipairs stop: with two buttons, buttons[3] is nil.
  if (number < 1 || number > static_cast<lua_Integer>(list.size())) {
    lua_pushnil(L);
    return 1;
  }
  *static_cast<ButtonRef*>(lua_newuserdatauv(L, sizeof(ButtonRef), 0)) = {&list, static_cast<int>(number - 1)};
  luaL_setmetatable(L, kButtonType);
  return 1;
}

int ButtonIndex(lua_State* L) {
  const ButtonRef ref = CheckButton(L);
  auto key = Text(L, 2);
  return Guarded(L, [&](ScriptBindings&, HostResult& r) {
    // The place is checked before the key, so even an unknown key raises an error when the button
    // no longer exists.
    varn_user_button& button = ButtonOf(ref);
    if (const std::string* text = ButtonText(button, key)) {
      SetText(r, *text);
    } else if (const bool* flag = ButtonFlag(button, key)) {
      r.kind = HostResult::Kind::Boolean;
      // Flags come back as real Lua booleans, so `if button.visible then` works as written.
      r.integer = *flag ? 1 : 0;
    } else {
      // Reading an unknown key gives nil, as with a Lua table, whereas ButtonNewIndex raises an
      // error for it so that a misspelt assignment is noticed.
      r.kind = HostResult::Kind::Nil;
    }
  });
}

int ButtonNewIndex(lua_State* L) {
  const ButtonRef ref = CheckButton(L);
  auto key = Text(L, 2);
  // The key decides how argument 3 is checked, and that has to happen before the host part, since
  // a failed check leaves by longjmp. These two names must therefore match the ones in ButtonFlag.
  const bool is_flag = key == "visible" || key == "enabled";
  // Any nonzero number switches the flag on, and assigning nil switches it off because Flag reads
  // it as 0.
  const int flag = is_flag ? Flag(L, 3) : 0;
  // Unknown keys take this path as well, so button.foo = {} complains about the value's type
  // before the key is looked at.
  const std::string_view value = is_flag ? std::string_view() : Text(L, 3);
  return Guarded(L, [&](ScriptBindings&, HostResult&) {
    varn_user_button& button = ButtonOf(ref);
    if (std::string* text = ButtonText(button, key))
      *text = Str(value);
    else if (bool* target = ButtonFlag(button, key))
      *target = flag != 0;
    else
      throw std::runtime_error("a user button has no \"" + Str(key) + "\"");
  });
}

void NewObjectType(lua_State* L, const char* name, lua_CFunction index, lua_CFunction new_index, lua_CFunction length) {
  luaL_newmetatable(L, name);
  lua_pushcfunction(L, index);
  lua_setfield(L, -2, "__index");
  // Without __newindex, Lua refuses assignments to the userdata. The `buttons` list is set up that
  // way: buttons[1] = x raises an error, while the keys of a single button can be changed.
  if (new_index) {
    lua_pushcfunction(L, new_index);
    lua_setfield(L, -2, "__newindex");
  }
  if (length) {
    lua_pushcfunction(L, length);
    lua_setfield(L, -2, "__len");
  }
  // With this field set, getmetatable returns the text "locked" in place of the metatable, so a
  // script cannot reach it to replace the handlers shared by all objects of the type.
  lua_pushstring(L, "locked");
  lua_setfield(L, -2, "__metatable");
  lua_pop(L, 1);
}

void NewType(lua_State* L, const char* name, const luaL_Reg* methods) {
  luaL_newmetatable(L, name);
  // Here __index is a table of methods instead of a function, so an unknown method name simply
  // reads as nil.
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

ScriptBindings& ScriptBindings::From(lua_State* state) {
  lua_getfield(state, LUA_REGISTRYINDEX, kBindingsKey);
  // The pop below leaves the stack as it was found, so callers can go on using their argument
  // positions.
  auto* bindings = static_cast<ScriptBindings*>(lua_touserdata(state, -1));
  lua_pop(state, 1);
  return *bindings;
}

// The Lua calls in here can raise memory errors, so Install has to run in protected mode, as the
// sandbox's Prepare arranges for the function it is given.
void ScriptBindings::Install(lua_State* state, int flag, const std::string& label) {
  // Lua neither copies nor frees a light userdata, so this object must keep its address for as
  // long as scripts can call back.
  lua_pushlightuserdata(state, this);
  lua_setfield(state, LUA_REGISTRYINDEX, kBindingsKey);
  InstallHost(state);
  InstallDocumentType(state);
  InstallBatch(state);
  InstallFields(state);
  InstallButtons(state);
  // Must follow InstallDocumentType: luaL_setmetatable looks the type up by name, and a document
  // pushed before its registration would get no metatable and thus no methods.
  PushScriptDocument(state, document_);
  lua_setglobal(state, "document");
  PushText(state, label);
  lua_setglobal(state, "event");
  lua_pushinteger(state, flag);
  lua_setglobal(state, "flag");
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
  // A run without a batch still defines the global as nil, which a script can test for.
  if (!batch_) {
    lua_pushnil(state);
  } else {
    *static_cast<ScriptBatch**>(lua_newuserdatauv(state, sizeof(ScriptBatch*), 0)) = batch_;
    luaL_setmetatable(state, kBatchType);
  }
  lua_setglobal(state, "batch");
}

void ScriptBindings::InstallButtons(lua_State* state) {
  NewObjectType(state, kButtonsType, ButtonsIndex, nullptr, ButtonsLength);
  // No global of this type is set here, but ButtonsIndex needs its metatable later, when a script
  // takes an element of the list.
  NewObjectType(state, kButtonType, ButtonIndex, ButtonNewIndex, nullptr);
  std::vector<varn_user_button>* list = batch_ ? batch_->GetUserButtons() : nullptr;
  // The list is null without a batch and also for a batch without a job; `buttons` is nil in both
  // cases. A job with an empty list gives an object whose length is 0 instead.
  if (!list) {
    lua_pushnil(state);
  } else {
    *static_cast<std::vector<varn_user_button>**>(lua_newuserdatauv(state, sizeof list, 0)) = list;
    luaL_setmetatable(state, kButtonsType);
  }
  lua_setglobal(state, "buttons");
}

void ScriptBindings::InstallFields(lua_State* state) {
  // This first table becomes `fields` and the second its metatable. Lua consults __index and
  // __newindex just for keys the table lacks, and ordinary assignments are diverted, so it stays
  // empty and reads keep going to the document. For the same reason pairs(fields) finds nothing.
  lua_newtable(state);
  lua_newtable(state);
  lua_pushcfunction(state, FieldsIndex);
  lua_setfield(state, -2, "__index");
  lua_pushcfunction(state, FieldsNewIndex);
  lua_setfield(state, -2, "__newindex");
  lua_setmetatable(state, -2);
  lua_setglobal(state, "fields");
}

void PushScriptDocument(lua_State* state, ScriptDocument* document) {
  // Null is mapped to nil here, so CheckDocument can dereference the stored pointer without a
  // test. A new userdata is made for each call, so two objects for the same document do not
  // compare equal in Lua.
  if (!document) {
    lua_pushnil(state);
    return;
  }
  *static_cast<ScriptDocument**>(lua_newuserdatauv(state, sizeof(ScriptDocument*), 0)) = document;
  luaL_setmetatable(state, kDocumentType);
}
