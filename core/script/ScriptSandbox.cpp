#include "ScriptSandbox.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string_view>

namespace {

// The hook runs every this many instructions; the budget is counted in these steps.
constexpr int kHookInterval = 1000;
// Every call, also of a C function from C (a metamethod inside a library loop), costs this.
constexpr uint64_t kCallCost = 1;
// Some single instructions work long in C: an access along a long __index chain, a string
// function or a concatenation on a large text. The budget therefore also counts the thread's
// CPU time, at this many nanoseconds an instruction (several times a plain instruction's).
constexpr uint64_t kNanosecondsPerInstruction = 25;
// Calls from C loops run no instructions; the clock is read every this many calls too.
constexpr uint64_t kCallsPerClockReading = 256;
// Bytes copied or scanned in C that cost one instruction.
constexpr double kBytesPerInstruction = 16;

uint64_t ThreadCpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
}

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

// Starting positions times the ways the repetitions can divide the text among them; without
// repetitions each start compares up to the pattern's length.
double WorstCaseSteps(size_t text_size, const char* pattern, size_t pattern_size) {
  double n = static_cast<double>(text_size);
  int count = RepetitionCount(pattern, pattern_size);
  double ways = count == 0 ? std::min(static_cast<double>(pattern_size), n + 1) : 1;
  for (int i = 1; i <= count; ++i) ways *= (n + i) / i;
  return (pattern_size > 0 && pattern[0] == '^' ? 1 : n + 1) * ways;
}

// Calls upvalue 1, the library's own function, with the arguments as given; its CPU time
// counts against the budget.
int CallOriginal(lua_State* state) {
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 1);
  lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
  ScriptSandbox::Charge(state, 0);
  return lua_gettop(state);
}

// A pattern without magic characters, which find treats as a plain search.
bool WithoutSpecials(lua_State* state, int index) {
  size_t size = 0;
  const char* pattern = lua_type(state, index) == LUA_TSTRING ? lua_tolstring(state, index, &size) : nullptr;
  return pattern && std::string_view(pattern, size).find_first_of("^$*+?.([%-") == std::string_view::npos;
}

// string.find's plain search with glibc's memmem, linear in the text whatever the pattern.
int PlainFind(lua_State* state) {
  size_t text_size = 0, pattern_size = 0;
  const char* text = luaL_checklstring(state, 1, &text_size);
  const char* pattern = luaL_checklstring(state, 2, &pattern_size);
  lua_Integer init = luaL_optinteger(state, 3, 1);
  auto size = static_cast<lua_Integer>(text_size);
  size_t start = static_cast<size_t>(init > 0 ? init - 1 : init == 0 || init < -size ? 0 : size + init);
  if (start > text_size) {
    lua_pushnil(state);
    return 1;
  }
  ScriptSandbox::Charge(state, static_cast<double>(text_size - start) / kBytesPerInstruction);
  const void* found = memmem(text + start, text_size - start, pattern, pattern_size);
  if (!found) {
    lua_pushnil(state);
    return 1;
  }
  lua_Integer position = static_cast<const char*>(found) - text;
  lua_pushinteger(state, position + 1);
  lua_pushinteger(state, position + static_cast<lua_Integer>(pattern_size));
  return 2;
}

// string.find/match/gmatch/gsub: upvalue 1 is the original, upvalue 2 whether it is find.
int CheckedPatternCall(lua_State* state) {
  bool find = lua_toboolean(state, lua_upvalueindex(2));
  if (find && (lua_toboolean(state, 4) || WithoutSpecials(state, 2))) return PlainFind(state);
  if (lua_type(state, 1) == LUA_TSTRING && lua_type(state, 2) == LUA_TSTRING) {
    size_t text_size = 0, pattern_size = 0;
    lua_tolstring(state, 1, &text_size);
    const char* pattern = lua_tolstring(state, 2, &pattern_size);
    if (WorstCaseSteps(text_size, pattern, pattern_size) > kPatternBudget)
      return luaL_error(state, "pattern too complex for a text of %d characters", static_cast<int>(text_size));
  }
  return CallOriginal(state);
}

// Library functions that loop in C for as many steps as their arguments ask, unseen by the
// count hook. Each cost below is that work in instructions, from arguments the library
// would accept; arguments it refuses cost nothing and get the library's own error.
constexpr double kCollectedBytesPerInstruction = 16;

// Argument `index` as an integer into `value` (`fallback` when absent); false when it is not
// one.
bool IntegerArgument(lua_State* state, int index, lua_Integer fallback, lua_Integer& value) {
  if (lua_isnoneornil(state, index)) {
    value = fallback;
    return true;
  }
  int is_integer = 0;
  value = lua_tointegerx(state, index, &is_integer);
  return is_integer != 0;
}

double Span(lua_Integer first, lua_Integer last) {
  return last >= first ? static_cast<double>(last) - static_cast<double>(first) + 1 : 0;
}

// The length the table library sees: a table's border, or what its __len answers.
double Length(lua_State* state, int index) {
  if (luaL_getmetafield(state, index, "__len") == LUA_TNIL)
    return lua_istable(state, index) ? static_cast<double>(lua_rawlen(state, index)) : 0;
  lua_pop(state, 1);
  lua_len(state, index);
  int is_integer = 0;
  lua_Integer length = lua_tointegerx(state, -1, &is_integer);
  lua_pop(state, 1);
  return is_integer ? static_cast<double>(length) : 0;
}

// table.sort(t, comp): n log n comparisons, with n as the table's length says.
double SortCost(lua_State* state) {
  double size = Length(state, 1);
  return size > 1 ? size * std::log2(size) : 0;
}

// table.concat(t, sep, i, j)
double ConcatCost(lua_State* state) {
  lua_Integer first = 1, last = 0;
  if (!IntegerArgument(state, 3, 1, first)) return 0;
  if (lua_isnoneornil(state, 4)) return std::max(0.0, Length(state, 1) - static_cast<double>(first) + 1);
  return IntegerArgument(state, 4, 0, last) ? Span(first, last) : 0;
}

// The elements from `position` to `last` that insert and remove move; a position outside
// 1..last + 1 costs nothing (the library refuses it).
double Shifted(lua_Integer position, double last) {
  double from = static_cast<double>(position);
  return from >= 1 && from <= last + 1 ? last + 1 - from : 0;
}

// table.insert(t, pos, v) moves the elements from pos up.
double InsertCost(lua_State* state) {
  lua_Integer position = 0;
  if (lua_gettop(state) != 3 || !IntegerArgument(state, 2, 0, position)) return 0;
  return Shifted(position, Length(state, 1));
}

// table.remove(t, pos) moves the elements above pos down.
double RemoveCost(lua_State* state) {
  lua_Integer position = 0;
  if (lua_isnoneornil(state, 2) || !IntegerArgument(state, 2, 0, position)) return 0;
  return Shifted(position, Length(state, 1));
}

// table.move(a1, f, e, t, a2)
double MoveCost(lua_State* state) {
  lua_Integer first = 0, last = 0;
  return IntegerArgument(state, 2, 0, first) && IntegerArgument(state, 3, 0, last) ? Span(first, last) : 0;
}

// collectgarbage(): a full collection goes over the whole heap.
double CollectCost(lua_State* state) {
  int type = lua_type(state, 1);
  if (type != LUA_TSTRING && type > LUA_TNIL) return 0;
  const char* option = type == LUA_TSTRING ? lua_tostring(state, 1) : "collect";
  bool full = std::strcmp(option, "collect") == 0 || std::strcmp(option, "step") == 0;
  return full ? static_cast<double>(ScriptSandbox::UsedBytes(state)) / kCollectedBytesPerInstruction : 0;
}

// string.rep(s, n, sep), filled by doubling: the work is the result's bytes, whatever n is.
int Repeat(lua_State* state) {
  size_t size = 0, separator_size = 0;
  const char* text = luaL_checklstring(state, 1, &size);
  lua_Integer count = luaL_checkinteger(state, 2);
  const char* separator = luaL_optlstring(state, 3, "", &separator_size);
  size_t unit = size + separator_size;
  if (count <= 0 || unit == 0) {
    lua_pushliteral(state, "");
    return 1;
  }
  if (unit < size || unit > static_cast<size_t>(INT_MAX) / static_cast<lua_Unsigned>(count))
    return luaL_error(state, "resulting string too large");
  size_t total = static_cast<size_t>(count) * unit - separator_size;
  ScriptSandbox::Charge(state, static_cast<double>(total) / kBytesPerInstruction);
  luaL_Buffer buffer;
  char* out = luaL_buffinitsize(state, &buffer, total);
  std::memcpy(out, text, size);
  if (count > 1 && separator_size > 0) std::memcpy(out + size, separator, separator_size);
  // The filled part is a whole number of units, so copying it onward keeps the period.
  for (size_t filled = count > 1 ? unit : size; filled < total;) {
    size_t copied = std::min(filled, total - filled);
    std::memcpy(out + filled, out, copied);
    filled += copied;
  }
  luaL_pushresultsize(&buffer, total);
  return 1;
}

template <double (*Cost)(lua_State*)>
int CostedCall(lua_State* state) {
  ScriptSandbox::Charge(state, Cost(state));
  return CallOriginal(state);
}

struct CostedFunction {
  const char* library;  // nullptr for a base function
  const char* name;
  lua_CFunction wrapper;
};

const CostedFunction kCostedFunctions[] = {
    {LUA_TABLIBNAME, "concat", &CostedCall<ConcatCost>}, {LUA_TABLIBNAME, "insert", &CostedCall<InsertCost>},
    {LUA_TABLIBNAME, "remove", &CostedCall<RemoveCost>}, {LUA_TABLIBNAME, "move", &CostedCall<MoveCost>},
    {LUA_TABLIBNAME, "sort", &CostedCall<SortCost>},     {nullptr, "collectgarbage", &CostedCall<CollectCost>},
};

// Replaces field `name` of the table on top with `wrapper`, the original as its upvalue.
void WrapField(lua_State* state, const char* name, lua_CFunction wrapper) {
  lua_getfield(state, -1, name);
  lua_pushcclosure(state, wrapper, 1);
  lua_setfield(state, -2, name);
}

// A library function called from C (by a wrapper here) is named in its errors from the
// loaded modules: they keep copies of the libraries with the originals, out of the scripts'
// reach, so an argument error names "table.insert" rather than "?".
void KeepOriginalsForNames(lua_State* state, const char* library) {
  lua_getfield(state, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  lua_newtable(state);
  lua_getglobal(state, library);
  lua_pushnil(state);
  while (lua_next(state, -2)) {
    lua_pushvalue(state, -2);
    lua_insert(state, -2);
    lua_settable(state, -5);
  }
  lua_pop(state, 1);
  lua_setfield(state, -2, library);
  lua_pop(state, 1);
}

void WrapCostedFunctions(lua_State* state) {
  for (const CostedFunction& function : kCostedFunctions) {
    if (function.library)
      lua_getglobal(state, function.library);
    else
      lua_pushglobaltable(state);
    WrapField(state, function.name, function.wrapper);
    lua_pop(state, 1);
  }
}

// The error object on top as a text. Outside protected mode: a number is formatted here, as
// converting it in the state could fail at the memory cap.
std::string ErrorText(lua_State* state) {
  if (lua_type(state, -1) == LUA_TSTRING) return lua_tostring(state, -1);
  char number[64];
  if (lua_isinteger(state, -1)) {
    std::snprintf(number, sizeof number, LUA_INTEGER_FMT, static_cast<LUAI_UACINT>(lua_tointeger(state, -1)));
    return number;
  }
  if (lua_type(state, -1) == LUA_TNUMBER) {
    std::snprintf(number, sizeof number, LUA_NUMBER_FMT, static_cast<LUAI_UACNUMBER>(lua_tonumber(state, -1)));
    std::string text = number;
    return text.find_first_not_of("-0123456789") == std::string::npos ? text + ".0" : text;  // as Lua writes floats
  }
  return "script error (an error object that is not a text)";
}

}  // namespace

ScriptSandbox::ScriptSandbox(ScriptLimits limits) : limits_(limits) {
  state_ = lua_newstate(&ScriptSandbox::Allocate, this);
  if (!state_) throw std::bad_alloc();
  started_ns_ = ThreadCpuNanoseconds();
  lua_sethook(state_, &ScriptSandbox::CountHook, LUA_MASKCOUNT | LUA_MASKCALL, kHookInterval);
  // Everything after the bare state runs in protected mode, so the cap covers it.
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

void ScriptSandbox::CountHook(lua_State* state, lua_Debug* debug) {
  ScriptSandbox& box = From(state);
  if (debug->event == LUA_HOOKCOUNT) {
    box.executed_ += kHookInterval;
    box.ChargeCpuTime();
  } else {
    box.executed_ += kCallCost;
    if (++box.calls_ % kCallsPerClockReading == 0) box.ChargeCpuTime();
  }
  if (box.executed_ > box.limits_.instructions && box.stop_ == Stop::None) box.stop_ = Stop::Instructions;
  // Raised again at every hook once stopped, so no handler can keep the script going.
  if (box.stop_ != Stop::None) RaiseStop(state);
}

void ScriptSandbox::Charge(lua_State* state, double instructions) {
  ScriptSandbox& box = From(state);
  box.ChargeCpuTime();
  double remaining = static_cast<double>(box.limits_.instructions - std::min(box.executed_, box.limits_.instructions));
  if (instructions <= remaining) {
    box.executed_ += static_cast<uint64_t>(instructions);
    return;
  }
  box.executed_ = box.limits_.instructions + 1;
  if (box.stop_ == Stop::None) box.stop_ = Stop::Instructions;
  RaiseStop(state);
}

void ScriptSandbox::ChargeCpuTime() {
  executed_ = std::max(executed_, (ThreadCpuNanoseconds() - started_ns_) / kNanosecondsPerInstruction);
}

size_t ScriptSandbox::UsedBytes(lua_State* state) { return From(state).used_bytes_; }

// The message lives in the object: the error leaves this frame without running destructors.
void ScriptSandbox::RaiseStop(lua_State* state) {
  ScriptSandbox& box = From(state);
  box.stop_message_ = box.StopMessage();
  lua_pushstring(state, box.stop_message_.c_str());
  lua_error(state);
}

// pcall and xpcall that let everything through except a stop by the limits.
void ScriptSandbox::RethrowWhenStopped(lua_State* state) {
  if (From(state).stop_ != Stop::None) RaiseStop(state);
}

int ScriptSandbox::ProtectedCall(lua_State* state) {
  luaL_checkany(state, 1);
  int status = lua_pcall(state, lua_gettop(state) - 1, LUA_MULTRET, 0);
  RethrowWhenStopped(state);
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
  RethrowWhenStopped(state);
  if (status == LUA_OK) {
    lua_pushboolean(state, 1);
    lua_replace(state, 1);
    return lua_gettop(state);
  }
  lua_pushvalue(state, 1);
  lua_insert(state, -2);
  lua_pcall(state, 1, 1, 0);
  RethrowWhenStopped(state);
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
  for (const char* library : {LUA_GNAME, LUA_STRLIBNAME, LUA_TABLIBNAME}) KeepOriginalsForNames(state_, library);
  for (const char* name : {"find", "match", "gmatch", "gsub"}) {
    lua_getfield(state_, -1, name);
    lua_pushboolean(state_, std::strcmp(name, "find") == 0);
    lua_pushcclosure(state_, &CheckedPatternCall, 2);
    lua_setfield(state_, -2, name);
  }
  lua_pushcfunction(state_, &Repeat);
  lua_setfield(state_, -2, "rep");
  lua_pop(state_, 1);
  WrapCostedFunctions(state_);
  lua_pushcfunction(state_, &ScriptSandbox::ProtectedCall);
  lua_setglobal(state_, "pcall");
  lua_pushcfunction(state_, &ScriptSandbox::ProtectedCallWithHandler);
  lua_setglobal(state_, "xpcall");
  lua_pushglobaltable(state_);
  WrapField(state_, "setmetatable", &ScriptSandbox::SetMetatable);
  lua_pop(state_, 1);
}

// The install function comes as a light userdata, the state is bare.
int ScriptSandbox::PrepareProtected(lua_State* state) {
  auto& install = *static_cast<const std::function<void(lua_State*)>*>(lua_touserdata(state, 1));
  From(state).OpenLibraries();
  if (install) install(state);
  return 0;
}

bool ScriptSandbox::Prepare(const std::function<void(lua_State*)>& install, std::string& error) {
  prepared_ = true;
  lua_pushcfunction(state_, &ScriptSandbox::PrepareProtected);
  lua_pushlightuserdata(state_, const_cast<std::function<void(lua_State*)>*>(&install));
  return lua_pcall(state_, 1, 0, 0) == LUA_OK && stop_ == Stop::None ? true : Failed(error);
}

bool ScriptSandbox::Run(const std::string& source, const std::string& chunk_name, std::string& error) {
  if (!prepared_ && !Prepare({}, error)) return false;
  int status = luaL_loadbufferx(state_, source.data(), source.size(), ("=" + chunk_name).c_str(), "t");
  if (status == LUA_OK) status = lua_pcall(state_, 0, 0, 0);
  if (status == LUA_OK && stop_ == Stop::None) return true;
  return Failed(error);
}

bool ScriptSandbox::Call(const std::string& name, const std::vector<std::string>& inputs,
                         std::vector<std::string>& outputs, std::string& error) {
  if (lua_getglobal(state_, name.c_str()) != LUA_TFUNCTION) {
    lua_settop(state_, 0);
    error = "the script has no function " + name;
    return false;
  }
  for (const std::string& input : inputs) lua_pushlstring(state_, input.data(), input.size());
  const int status = lua_pcall(state_, static_cast<int>(inputs.size()), LUA_MULTRET, 0);
  if (status != LUA_OK || stop_ != Stop::None) return Failed(error);
  for (int i = 1; i <= lua_gettop(state_); ++i) {
    size_t length = 0;
    const char* text = lua_isnil(state_, i) ? "" : luaL_tolstring(state_, i, &length);
    outputs.emplace_back(text, length);
    if (!lua_isnil(state_, i)) lua_pop(state_, 1);  // the text luaL_tolstring pushed
  }
  lua_settop(state_, 0);
  return true;
}

// The reason of a failed call, from the limits or the error object on top; always false.
bool ScriptSandbox::Failed(std::string& error) {
  if (stop_ != Stop::None) {
    error = StopMessage();
  } else {
    error = ErrorText(state_);
  }
  lua_settop(state_, 0);
  return false;
}

std::string ScriptSandbox::StopMessage() const {
  if (stop_ == Stop::Memory)
    return "Script stopped: it needed more than " + std::to_string(limits_.memory_bytes) + " bytes of memory";
  return "Script stopped: it ran more than " + std::to_string(limits_.instructions) + " instructions";
}
