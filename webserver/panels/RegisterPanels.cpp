#include "RegisterPanels.h"

#include "qmk_dlg_trigger_props.h"
#include "qmk_master_panel.h"
#include "qmk_trigger_panel.h"
#include "varn_doctype_config_tasks.h"
#include "varn_doctype_props.h"

#include <webserver/verify/qmk_trigger_dialogs_hook.h>

void RegisterPanels() {
  qmk_register_side_panel(qmk_side_panel_kind::master_key, [] { return std::make_unique<qmk_master_panel>(); });
  qmk_register_side_panel(qmk_side_panel_kind::trigger, [] { return std::make_unique<qmk_trigger_panel>(); });
  qmk_register_side_panel(qmk_side_panel_kind::doctype_props, [] { return std::make_unique<varn_doctype_props>(); });
  qmk_register_side_panel(qmk_side_panel_kind::doctype_tasks,
                          [] { return std::make_unique<varn_doctype_config_tasks>(); });
  qmk_register_trigger_properties(RunTriggerProperties);
}
