#pragma once
// What a script sees of the batch it runs on: names, its documents in order and its job's
// user buttons.

#include <string>
#include <vector>

class ScriptDocument;
struct varn_user_button;

class ScriptBatch {
 public:
  virtual ~ScriptBatch() = default;
  virtual std::string GetName() const = 0;
  virtual std::string GetJobName() const = 0;
  virtual int GetDocumentCount() const = 0;
  // Index from 0; nullptr when out of range. Owned by the batch.
  virtual ScriptDocument* GetDocument(int index) = 0;
  // The job's user buttons, which a run may change; nullptr when the batch has no job.
  virtual std::vector<varn_user_button>* GetUserButtons() { return nullptr; }
};
