#pragma once
// A fresh Lua 5.4 state for one script run: the base functions without load/loadfile/dofile,
// and string, table, math and utf8 only, so a script reaches no file, process or network.
// An instruction budget and a memory cap end a runaway script with an error it cannot catch;
// work that library functions do in C, and the run's CPU time, count against the budget.

#include <lua5.4/lua.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ScriptLimits {
  uint64_t instructions = 200'000'000;  // also at most 25 ns of CPU time each
  size_t memory_bytes = 64 * 1024 * 1024;
};

class ScriptSandbox {
 public:
  explicit ScriptSandbox(ScriptLimits limits);
  ~ScriptSandbox();
  ScriptSandbox(const ScriptSandbox&) = delete;
  ScriptSandbox& operator=(const ScriptSandbox&) = delete;

  lua_State* state() { return state_; }
  // Opens the libraries and runs `install` (the host's objects) in protected mode under the
  // limits; true on success, else the reason in `error`.
  bool Prepare(const std::function<void(lua_State*)>& install, std::string& error);
  // Runs text source (precompiled chunks are refused); true on success, else the reason in
  // `error`. Prepares the state first when Prepare was not called.
  bool Run(const std::string& source, const std::string& chunk_name, std::string& error);
  // Calls the global function `name` (defined by an earlier Run) with the inputs as text
  // arguments, under the same limits; its results, each as text (nil gives ""), go to
  // `outputs`. True on success, else the reason in `error`.
  bool Call(const std::string& name, const std::vector<std::string>& inputs, std::vector<std::string>& outputs,
            std::string& error);

  // Charges work done in C to the instruction budget; stops the script when it runs out.
  static void Charge(lua_State* state, double instructions);
  // The bytes the state holds now.
  static size_t UsedBytes(lua_State* state);

 private:
  enum class Stop { None, Instructions, Memory };

  static ScriptSandbox& From(lua_State* state);
  static void* Allocate(void* self, void* block, size_t old_size, size_t new_size);
  static void CountHook(lua_State* state, lua_Debug* debug);
  static int ProtectedCall(lua_State* state);
  static int ProtectedCallWithHandler(lua_State* state);
  static int SetMetatable(lua_State* state);
  static void RethrowWhenStopped(lua_State* state);
  static int PrepareProtected(lua_State* state);
  static void RaiseStop(lua_State* state);
  void ChargeCpuTime();
  void OpenLibraries();
  bool Failed(std::string& error);
  std::string StopMessage() const;

  ScriptLimits limits_;
  uint64_t started_ns_ = 0;  // the thread's CPU time when the state was made
  size_t used_bytes_ = 0;
  uint64_t executed_ = 0;
  uint64_t calls_ = 0;
  Stop stop_ = Stop::None;
  bool capped_ = false;
  bool prepared_ = false;
  std::string stop_message_;
  lua_State* state_ = nullptr;
};
