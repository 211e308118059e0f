#pragma once
// Registers the screens of the session folder that the dispatcher builds through slot
// factories: the environment page (once, before serving).

void RegisterSessionScreens();
