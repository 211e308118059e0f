#pragma once
// Fills the workspace's hook that opens a capture zone's properties (once, before serving).

void RegisterFieldScreens();
