#pragma once
// The event payloads, gathered as Wt's WEvent.h gathers them.

#include "EventData.h"
#include "WKeyEvent.h"
#include "WMouseEvent.h"
