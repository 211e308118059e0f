#pragma once
// The processing server's pass: the processing of the listed batches, then "Sleeping
// Service (%d active cores)".

#include "../BatchServerPass.h"

struct BatchServerContext;

class ProcessingServerPass : public BatchServerPass {
 public:
  explicit ProcessingServerPass(BatchServerContext& context) : context_(context) {}
  void RunPass() override;

 private:
  void DoTheJob();

  BatchServerContext& context_;
};
