#include "RegisterTemplatesScreens.h"

#include "qmk_datatemplates.h"
#include "qmk_entities.h"

#include <webserver/session/qmk_register_screen_class.h>

void RegisterTemplatesScreens() {
  qmk_register_screen_class<qmk_datatemplates>(qmk_screen_slot::data_templates);
  qmk_register_screen_class<qmk_entities>(qmk_screen_slot::entities);
}
