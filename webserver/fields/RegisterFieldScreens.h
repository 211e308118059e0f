#pragma once
// Fills the hooks that open a capture zone's properties (the workspace's), the regular-expression
// editor and the variables reference (once, before serving).

void RegisterFieldScreens();
