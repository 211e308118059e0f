#pragma once
// Registers the screen controllers of the web server's screen folders with the session's
// screen table; called once by the worker before the server starts.

void QmvRegisterScreens();
