#pragma once
// The late-bound members of IZuriGridPanel with their places as dispatch ids; the members
// that take objects (SetClient, SetBatch, SetViewer) are reached only through the interface.

#include <platform/CDispatchTable.h>

#include "IZuriGridPanel.h"

const platform::CDispatchTable<IZuriGridPanel>& ZuriGridPanelDispatchTable();
