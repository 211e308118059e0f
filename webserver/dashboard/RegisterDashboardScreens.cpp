/*
 * Registers qmk_dashboard_app as the screen class for the dashboard slot.
 */
#include "RegisterDashboardScreens.h"

#include "qmk_dashboard_app.h"

#include <webserver/session/qmk_register_screen_class.h>

void RegisterDashboardScreens() { qmk_register_screen_class<qmk_dashboard_app>(qmk_screen_slot::dashboard); }
