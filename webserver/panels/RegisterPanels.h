#pragma once
// Registers this folder's side panels with the workspace (once at start, before serving).

void RegisterPanels();
