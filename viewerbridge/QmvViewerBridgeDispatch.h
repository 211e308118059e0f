#pragma once
// The late-bound members of IQmvViewerBridge with their dispatch ids, in slot order.

#include <platform/CDispatchTable.h>

#include "IQmvViewerBridge.h"

const platform::CDispatchTable<IQmvViewerBridge>& QmvViewerBridgeDispatchTable();
