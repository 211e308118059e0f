/*
 * Makes the index view application the screen of the workspace slot.
 */
#include "RegisterVerifyScreens.h"

#include "qmk_indexview_app.h"

#include <webserver/session/qmk_register_screen_class.h>

void RegisterVerifyScreens() { qmk_register_screen_class<qmk_indexview_app>(qmk_screen_slot::workspace); }
