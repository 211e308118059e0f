#pragma once
// One program's pass of the run loop: what the input, processing or output server does on
// each of its passes, and the texts around it.

#include <memory>

struct BatchServerContext;

class BatchServerPass {
 public:
  virtual ~BatchServerPass() = default;
  virtual void RunPass() = 0;

  // The pass of the context's program.
  static std::unique_ptr<BatchServerPass> Create(BatchServerContext& context);
};
