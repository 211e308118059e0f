#pragma once
// The output server's pass: the export of the batches ready for it and, on the first pass
// and every 3601st after it, the archive check.

#include "../BatchServerPass.h"

struct BatchServerContext;

class OutputServerPass : public BatchServerPass {
 public:
  // Passes between two archive checks: about five hours at one pass in five seconds.
  static constexpr int kPassesPerArchiveCheck = 3600;

  explicit OutputServerPass(BatchServerContext& context) : context_(context) {}
  void RunPass() override;

 private:
  void DoTheJob();
  void CheckBatchesToArchive();

  BatchServerContext& context_;
  int archive_counter_ = 9999;  // above the limit: the first pass archives
};
