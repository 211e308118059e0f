#pragma once
// What a script sees of the batch it runs on: names and its documents in order.

#include <string>

class ScriptDocument;

class ScriptBatch {
 public:
  virtual ~ScriptBatch() = default;
  virtual std::string GetName() const = 0;
  virtual std::string GetJobName() const = 0;
  virtual int GetDocumentCount() const = 0;
  // Index from 0; nullptr when out of range. Owned by the batch.
  virtual ScriptDocument* GetDocument(int index) = 0;
};
