#pragma once
// An open batch as a script sees it: its names, its documents in tree order and its job's
// user buttons.

#include "varn_script_document.h"

#include "ScriptBatch.h"

#include <memory>
#include <vector>

class C_Varnex_Batch;

class varn_script_batch : public ScriptBatch {
 public:
  explicit varn_script_batch(C_Varnex_Batch& batch);
  ~varn_script_batch() override;

  std::string GetName() const override;
  std::string GetJobName() const override;
  int GetDocumentCount() const override;
  ScriptDocument* GetDocument(int index) override;
  std::vector<varn_user_button>* GetUserButtons() override;

 private:
  C_Varnex_Batch& batch_;
  std::vector<std::unique_ptr<varn_script_document>> documents_;
};
