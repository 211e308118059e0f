#pragma once
// Registers the screen factories of this folder with the dispatcher (once, before serving).

void RegisterTemplatesScreens();
