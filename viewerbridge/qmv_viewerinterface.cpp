// The exports of libqmv_viewerinterface.so.

#include <platform/PluginExports.h>

#include "Cqmv_viewerinterfaceModule.h"

VARN_PLUGIN_DEFINE_EXPORTS(TheModule)
