#pragma once
// Global parameters: ordered name/value pairs (the station's "<globals>", or a job's override
// set). Each set_param is remembered as a change until the changes are taken, so that a save
// writes only what this holder changed.

#include <string>
#include <utility>
#include <vector>

class varn_gparams {
 public:
  using Entry = std::pair<std::string, std::string>;

  varn_gparams() = default;
  explicit varn_gparams(std::vector<Entry> entries) : entries_(std::move(entries)) {}

  // In the order they were read or first set.
  const std::vector<Entry>& entries() const { return entries_; }
  // Nonzero when the parameter is there; `value` is its value, else `fallback`.
  int get_param(const std::string& name, std::string& value, const std::string& fallback = std::string()) const;
  // The same with a flag that callers pass (set to 0); the flag is left alone.
  int get_param(const std::string& name, std::string& value, int& flag, const std::string& fallback) const {
    (void)flag;
    return get_param(name, value, fallback);
  }
  // Sets the value (a new name goes last) and remembers the change; nonzero.
  int set_param(const std::string& name, const std::string& value);
  // Puts back the value a parameter had before a change that could not be saved, and
  // forgets that change.
  void revert_param(const std::string& name, const std::string& value);
  // The changes since the last call, each name once with its latest value, in the order of
  // the first change; they are forgotten.
  std::vector<Entry> take_changes();
  // Puts changes back (after a save failed), before the ones made since.
  void restore_changes(const std::vector<Entry>& changes);

 private:
  std::vector<Entry> entries_;
  std::vector<std::string> changed_;
};
