#include "InputServerPass.h"

#include "../BatchServerContext.h"
#include "../SleepingText.h"

void InputServerPass::RunPass() { ShowSleeping(context_); }
