// The exports of libvarn_xaccgrid.so.

#include <platform/PluginExports.h>

#include "Cvarn_xaccgridModule.h"

VARN_PLUGIN_DEFINE_EXPORTS(TheModule)
