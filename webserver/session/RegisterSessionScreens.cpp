#include "RegisterSessionScreens.h"

#include "qmk_cloud_welcome.h"
#include "qmk_env_view_app.h"
#include "qmk_register_screen_class.h"

void RegisterSessionScreens() {
  qmk_register_screen_class<qmk_env_view_app>(qmk_screen_slot::environment);
  qmk_register_screen_class<qmk_cloud_welcome>(qmk_screen_slot::cloud_welcome);
}
