#pragma once
// What a script sees of one document of a batch: its index fields (through the core's value
// conversions) and its raw named properties ("doc_status", "$$_$reprocess", …).

#include <optional>
#include <string>

class ScriptDocument {
 public:
  virtual ~ScriptDocument() = default;
  // nullopt when the document has no such field or property.
  virtual std::optional<std::string> GetFieldValue(const std::string& name) const = 0;
  virtual void SetFieldValue(const std::string& name, const std::string& value) = 0;
  virtual std::optional<std::string> GetProperty(const std::string& name) const = 0;
  virtual void SetProperty(const std::string& name, const std::string& value) = 0;
};
