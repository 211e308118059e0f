// The exports of libVarn_stdinput.so.

#include <platform/PluginExports.h>

#include "Varn_stdinputModule.h"

VARN_PLUGIN_DEFINE_EXPORTS(TheModule)
