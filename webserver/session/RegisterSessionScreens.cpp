/*
 * Puts the qmk_env_view_app screen into the dispatcher's environment slot.
 */
#include "RegisterSessionScreens.h"

#include "qmk_env_view_app.h"
#include "qmk_register_screen_class.h"

void RegisterSessionScreens() { qmk_register_screen_class<qmk_env_view_app>(qmk_screen_slot::environment); }
