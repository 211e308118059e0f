/*
 * Maps the kind in the context's profile to a newly created pass, which the caller owns.
 */
#include "BatchServerPass.h"

#include "BatchServerContext.h"
#include "input/InputServerPass.h"
#include "output/OutputServerPass.h"
#include "processing/ProcessingServerPass.h"

std::unique_ptr<BatchServerPass> BatchServerPass::Create(BatchServerContext& context) {
  switch (context.profile.kind) {
    case BatchServerKind::Processing:
      return std::make_unique<ProcessingServerPass>(context);
    case BatchServerKind::Output:
      return std::make_unique<OutputServerPass>(context);
    case BatchServerKind::Input:
      break;
  }
  // Input breaks out of the switch to here, which also gives every path a return value.
  return std::make_unique<InputServerPass>(context);
}
