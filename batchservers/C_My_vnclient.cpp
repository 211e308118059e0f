/*
 * Passes each status text to the process-wide activity list, echoing it to standard output.
 */
#include "C_My_vnclient.h"

#include "ActivityList.h"

#include <iostream>

void C_My_vnclient::AddStatusText(const std::string& text, int /*position*/, int /*total*/) {
  ActivityList::Instance().Append(text, &std::cout);
}
