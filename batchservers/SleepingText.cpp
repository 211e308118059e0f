/*
 * Shows one fixed text through the context and logs it as information under the build name.
 */
#include "SleepingText.h"

#include "BatchServerContext.h"

#include <core/log/CNFLogAv.h>

void ShowSleeping(BatchServerContext& context) {
  const std::string text = "Sleeping Service";
  context.Show(text);
  CNFLogAv(context.profile.build_name, "ServiceWorkerThread").syslog(__FILE__, __LINE__, CNFLogAv::kInformation, text);
}
