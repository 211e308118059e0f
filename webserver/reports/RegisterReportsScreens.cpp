/*
 * Puts the two usage statistics screens into their report slots, the second one under saved views.
 */
#include "RegisterReportsScreens.h"

#include "qmk_usage_stats.h"
#include "qmk_usage_stats2.h"

#include <webserver/session/qmk_register_screen_class.h>

void RegisterReportsScreens() {
  qmk_register_screen_class<qmk_usage_stats>(qmk_screen_slot::reports);
  qmk_register_screen_class<qmk_usage_stats2>(qmk_screen_slot::reports_saved_views);
}
