/*
 * Registers qmk_pre_class as the session's screen for the batch creation slot.
 */
#include "RegisterCaptureScreens.h"

#include "qmk_pre_class.h"

#include <webserver/session/qmk_register_screen_class.h>

void RegisterCaptureScreens() { qmk_register_screen_class<qmk_pre_class>(qmk_screen_slot::batch_creation); }
