/*
 * Keeps parameter values in one map for the whole process, guarded by a single mutex. A reader
 * calls Find, and on a miss queries the database and hands the result to Keep; a writer calls
 * Forget.
 */
#include "SystemParameters.h"

SystemParameters& SystemParameters::Instance() {
  static SystemParameters* instance = new SystemParameters;  // outlives clients of static objects
  return *instance;
}

// A newline cannot end a database's description, so no two pairs give one key.
std::string SystemParameters::Key(const std::string& database, const std::string& name) {
  return database + '\n' + name;
}

// The outer nullopt means "ask the database"; a filled result holding an empty Value means the
// parameter is known to be absent.
std::optional<SystemParameters::Value> SystemParameters::Find(const std::string& database, const std::string& name) {
  const std::string key = Key(database, name);
  std::lock_guard lock(mutex_);
  auto found = entries_.find(key);
  if (found == entries_.end()) return std::nullopt;
  // An entry exactly 1000 ms old already counts as expired.
  if (Clock::now() - found->second.read >= kRecheckAfter) {
    entries_.erase(found);
    return std::nullopt;
  }
  return found->second.value;
}

void SystemParameters::Keep(const std::string& database, const std::string& name, Value value) {
  std::string key = Key(database, name);
  std::lock_guard lock(mutex_);
  entries_[std::move(key)] = Entry{std::move(value), Clock::now()};
}

void SystemParameters::Forget(const std::string& database, const std::string& name) {
  const std::string key = Key(database, name);
  std::lock_guard lock(mutex_);
  entries_.erase(key);
}
