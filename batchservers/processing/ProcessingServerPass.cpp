#include "ProcessingServerPass.h"

#include "../BatchServerContext.h"

#include <iostream>

void ProcessingServerPass::RunPass() {
  std::cout << "\r\n";
  DoTheJob();
  context_.Show("Sleeping Service (" + std::to_string(context_.client.GetActiveCores()) + " active cores)");
  std::cout << "\r\n" << std::flush;
}

void ProcessingServerPass::DoTheJob() {}
