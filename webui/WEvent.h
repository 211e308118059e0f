#pragma once
// The event payloads, gathered as Wt's WEvent.h gathers them.

#include "WKeyEvent.h"
#include "WMouseEvent.h"
#include "web/EventData.h"
