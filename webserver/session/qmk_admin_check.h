#pragma once
// The rights check of the administration screens: every handler that changes something asks
// it first, because another administrator may have demoted or removed the signed-in user
// since the screen was built.

class qmk_app;

// Reads the signed-in account again (the session's user takes the stored type): true when
// it is still an active administrator.
bool qmk_is_current_administrator(qmk_app& app);
// As qmk_is_current_administrator; when false the browser is sent to "/" and the caller
// writes nothing.
bool qmk_require_administrator(qmk_app& app);
