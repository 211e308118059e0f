#include "OutputServerPass.h"

#include "../BatchServerContext.h"
#include "../SleepingText.h"

#include <iostream>

void OutputServerPass::RunPass() {
  std::cout << "\r\n";
  DoTheJob();
  if (archive_counter_ > kPassesPerArchiveCheck) {
    CheckBatchesToArchive();
    archive_counter_ = 0;
  }
  ShowSleeping(context_);
  std::cout << "\r\n" << std::flush;
  ++archive_counter_;
}

void OutputServerPass::DoTheJob() {}

void OutputServerPass::CheckBatchesToArchive() {}
