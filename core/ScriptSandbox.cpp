#include "ScriptSandbox.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The hook runs every this many instructions; the budget is counted in these steps.
constexpr int kHookInterval = 1000;

// Lua's pattern matcher runs in C, where the count hook never fires, and backtracks
// exponentially in the number of repetitions. A pattern whose worst case on the text exceeds
// this many steps (about a second) is refused instead of run.
constexpr double kPatternBudget = 1e9;

// The repetition items ("*", "+", "-", "?" after a single-character item) of a pattern.
int RepetitionCount(const char* pattern, size_t size) {
  int count = 0;
  size_t i = pattern[0] == '^' ? 1 : 0;
  while (i < size) {
    char c = pattern[i];
    bool single = true;
    if (c == '(' || c == ')') {
      ++i;
      continue;
    }
    if (c == '%' && i + 1 < size) {
      char escaped = pattern[i + 1];
      if (escaped == 'b') {
        ++count;  // a balanced match scans ahead like a repetition
        i += 4;
        continue;
      }
      i += 2;
      if (escaped == 'f' && i < size && pattern[i] == '[') c = '[';
      if (escaped != 'f') c = 0;
      single = escaped != 'f';
    } else if (c != '[') {
      ++i;
    }
    if (c == '[') {
      size_t j = i + 1;
      if (j < size && pattern[j] == '^') ++j;
      if (j < size && pattern[j] == ']') ++j;
      while (j < size && pattern[j] != ']') j += pattern[j] == '%' ? 2 : 1;
      i = j + 1;
    }
    if (single && i < size && std::strchr("*+-?", pattern[i])) {
      ++count;
      ++i;
    }
  }
  return count;
}

// Starting positions times the ways the repetitions can divide the text among them.
double WorstCaseSteps(size_t text_size, const char* pattern, size_t pattern_size) {
  double n = static_cast<double>(text_size);
  double ways = 1;
  for (int i = 1, count = RepetitionCount(pattern, pattern_size); i <= count; ++i) ways *= (n + i) / i;
  return (pattern_size > 0 && pattern[0] == '^' ? 1 : n + 1) * ways;
}

// string.find/match/gmatch/gsub: upvalue 1 is the original, upvalue 2 whether its fourth
// argument asks for a plain search.
int CheckedPatternCall(lua_State* state) {
  bool plain = lua_toboolean(state, lua_upvalueindex(2)) && lua_toboolean(state, 4);
  if (!plain && lua_type(state, 1) == LUA_TSTRING && lua_type(state, 2) == LUA_TSTRING) {
    size_t text_size = 0, pattern_size = 0;
    lua_tolstring(state, 1, &text_size);
    const char* pattern = lua_tolstring(state, 2, &pattern_size);
    if (WorstCaseSteps(text_size, pattern, pattern_size) > kPatternBudget)
      return luaL_error(state, "pattern too complex for a text of %d characters", static_cast<int>(text_size));
  }
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 1);
  lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
  return lua_gettop(state);
}

}  // namespace

ScriptSandbox::ScriptSandbox(ScriptLimits limits) : limits_(limits) {
  state_ = lua_newstate(&ScriptSandbox::Allocate, this);
  if (!state_) throw std::bad_alloc();
  OpenLibraries();
  lua_sethook(state_, &ScriptSandbox::CountHook, LUA_MASKCOUNT, kHookInterval);
  // The libraries are opened outside protected mode, so the cap starts with the script.
  capped_ = true;
}

ScriptSandbox::~ScriptSandbox() { lua_close(state_); }

ScriptSandbox& ScriptSandbox::From(lua_State* state) {
  void* self = nullptr;
  lua_getallocf(state, &self);
  return *static_cast<ScriptSandbox*>(self);
}

void* ScriptSandbox::Allocate(void* self, void* block, size_t old_size, size_t new_size) {
  auto& box = *static_cast<ScriptSandbox*>(self);
  size_t held = block ? old_size : 0;  // without a block, old_size is a type code
  if (new_size == 0) {
    std::free(block);
    box.used_bytes_ -= held;
    return nullptr;
  }
  // Lua relies on shrinking never failing; only growth counts against the cap.
  if (box.capped_ && new_size > held && box.used_bytes_ - held + new_size > box.limits_.memory_bytes) {
    box.stop_ = Stop::Memory;
    return nullptr;
  }
  void* moved = std::realloc(block, new_size);
  if (moved) box.used_bytes_ = box.used_bytes_ - held + new_size;
  return moved;
}

void ScriptSandbox::CountHook(lua_State* state, lua_Debug* /*debug*/) {
  ScriptSandbox& box = From(state);
  box.executed_ += kHookInterval;
  if (box.executed_ > box.limits_.instructions && box.stop_ == Stop::None) box.stop_ = Stop::Instructions;
  if (box.stop_ == Stop::None) return;
  // Raised again at every hook once stopped, so no handler can keep the script going. The
  // message lives in the object: the error leaves this frame without running destructors.
  box.stop_message_ = box.StopMessage();
  lua_pushstring(state, box.stop_message_.c_str());
  lua_error(state);
}

// pcall and xpcall that let everything through except a stop by the limits.
int ScriptSandbox::RethrowWhenStopped(lua_State* state, int status) {
  ScriptSandbox& box = From(state);
  if (box.stop_ == Stop::None) return 0;
  if (status == LUA_OK) lua_pushstring(state, box.StopMessage().c_str());
  return lua_error(state);
}

int ScriptSandbox::ProtectedCall(lua_State* state) {
  luaL_checkany(state, 1);
  int status = lua_pcall(state, lua_gettop(state) - 1, LUA_MULTRET, 0);
  RethrowWhenStopped(state, status);
  lua_pushboolean(state, status == LUA_OK);
  lua_insert(state, 1);
  return lua_gettop(state);
}

// Lua runs a message handler while it raises the error, with the count hook off when the
// error comes from the hook; so the handler is called afterwards, as an ordinary call.
int ScriptSandbox::ProtectedCallWithHandler(lua_State* state) {
  int arguments = lua_gettop(state) - 2;
  luaL_checktype(state, 2, LUA_TFUNCTION);
  lua_pushvalue(state, 1);
  lua_pushvalue(state, 2);
  lua_replace(state, 1);  // handler first, then the function and its arguments
  lua_replace(state, 2);
  int status = lua_pcall(state, arguments, LUA_MULTRET, 0);
  RethrowWhenStopped(state, status);
  if (status == LUA_OK) {
    lua_pushboolean(state, 1);
    lua_replace(state, 1);
    return lua_gettop(state);
  }
  lua_pushvalue(state, 1);
  lua_insert(state, -2);
  RethrowWhenStopped(state, lua_pcall(state, 1, 1, 0));
  lua_pushboolean(state, 0);
  lua_insert(state, -2);
  return 2;
}

// Finalizers run with the count hook off, so a script may not set them.
int ScriptSandbox::SetMetatable(lua_State* state) {
  if (lua_istable(state, 2)) {
    lua_pushstring(state, "__gc");
    bool finalizer = lua_rawget(state, 2) != LUA_TNIL;
    lua_pop(state, 1);
    if (finalizer) return luaL_error(state, "finalizers (__gc) are not available to scripts");
  }
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 1);
  lua_call(state, lua_gettop(state) - 1, 1);
  return 1;
}

void ScriptSandbox::OpenLibraries() {
  static const luaL_Reg libraries[] = {{LUA_GNAME, luaopen_base},
                                       {LUA_STRLIBNAME, luaopen_string},
                                       {LUA_TABLIBNAME, luaopen_table},
                                       {LUA_MATHLIBNAME, luaopen_math},
                                       {LUA_UTF8LIBNAME, luaopen_utf8}};
  for (const luaL_Reg& library : libraries) {
    luaL_requiref(state_, library.name, library.func, 1);
    lua_pop(state_, 1);
  }
  for (const char* name : {"dofile", "loadfile", "load", "require", "print"}) {
    lua_pushnil(state_);
    lua_setglobal(state_, name);
  }
  lua_getglobal(state_, LUA_STRLIBNAME);
  lua_pushnil(state_);
  lua_setfield(state_, -2, "dump");
  for (const char* name : {"find", "match", "gmatch", "gsub"}) {
    lua_getfield(state_, -1, name);
    lua_pushboolean(state_, std::strcmp(name, "find") == 0);
    lua_pushcclosure(state_, &CheckedPatternCall, 2);
    lua_setfield(state_, -2, name);
  }
  lua_pop(state_, 1);
  lua_pushcfunction(state_, &ScriptSandbox::ProtectedCall);
  lua_setglobal(state_, "pcall");
  lua_pushcfunction(state_, &ScriptSandbox::ProtectedCallWithHandler);
  lua_setglobal(state_, "xpcall");
  lua_getglobal(state_, "setmetatable");
  lua_pushcclosure(state_, &ScriptSandbox::SetMetatable, 1);
  lua_setglobal(state_, "setmetatable");
}

bool ScriptSandbox::Run(const std::string& source, const std::string& chunk_name, std::string& error) {
  int status = luaL_loadbufferx(state_, source.data(), source.size(), ("=" + chunk_name).c_str(), "t");
  if (status == LUA_OK) status = lua_pcall(state_, 0, 0, 0);
  if (status == LUA_OK && stop_ == Stop::None) return true;
  if (stop_ != Stop::None) {
    error = StopMessage();
  } else {
    const char* message = lua_tostring(state_, -1);
    error = message ? message : "script error (an error object that is not a text)";
  }
  lua_settop(state_, 0);
  return false;
}

std::string ScriptSandbox::StopMessage() const {
  if (stop_ == Stop::Memory)
    return "Script stopped: it needed more than " + std::to_string(limits_.memory_bytes) + " bytes of memory";
  return "Script stopped: it ran more than " + std::to_string(limits_.instructions) + " instructions";
}
