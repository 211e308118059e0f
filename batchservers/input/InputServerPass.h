#pragma once
// The input server's pass: the imports (job folders, hot folders, mail) are not there yet,
// so a pass only reports that the service sleeps until the next one.

#include "../BatchServerPass.h"

struct BatchServerContext;

class InputServerPass : public BatchServerPass {
 public:
  explicit InputServerPass(BatchServerContext& context) : context_(context) {}
  void RunPass() override;

 private:
  BatchServerContext& context_;
};
