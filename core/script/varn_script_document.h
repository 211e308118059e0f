#pragma once
// A document of an open batch as a script sees it: index fields through the batch's value
// calls, raw properties straight from the item.

#include "ScriptDocument.h"

class C_Varnex_Batch;
class varn_item;

class varn_script_document : public ScriptDocument {
 public:
  varn_script_document(C_Varnex_Batch& batch, varn_item& document) : batch_(batch), document_(document) {}

  std::optional<std::string> GetFieldValue(const std::string& name) const override;
  void SetFieldValue(const std::string& name, const std::string& value) override;
  std::optional<std::string> GetProperty(const std::string& name) const override;
  void SetProperty(const std::string& name, const std::string& value) override;

 private:
  C_Varnex_Batch& batch_;
  varn_item& document_;
};
