#include "ScriptSandbox.h"

#include <cstdlib>
#include <new>

namespace {

// The hook runs every this many instructions; the budget is counted in these steps.
constexpr int kHookInterval = 1000;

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
