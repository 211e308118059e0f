#include "RegisterPanels.h"

#include "qmk_dlg_trigger_props.h"
#include "qmk_itag_panel.h"
#include "qmk_master_panel.h"
#include "qmk_search_panel.h"
#include "qmk_suggestion_popup.h"
#include "qmk_trigger_panel.h"
#include "varn_doctype_config_tasks.h"
#include "varn_doctype_props.h"

#include <webserver/verify/qmk_search_dialog_hook.h>
#include <webserver/verify/qmk_trigger_dialogs_hook.h>
#include <webserver/verify/varn_inputform_popups.h>

void RegisterPanels() {
  qmk_register_side_panel(qmk_side_panel_kind::master_key, [] { return std::make_unique<qmk_master_panel>(); });
  qmk_register_side_panel(qmk_side_panel_kind::itag, [] { return std::make_unique<qmk_itag_panel>(); });
  qmk_register_side_panel(qmk_side_panel_kind::trigger, [] { return std::make_unique<qmk_trigger_panel>(); });
  qmk_register_side_panel(qmk_side_panel_kind::doctype_props, [] { return std::make_unique<varn_doctype_props>(); });
  qmk_register_side_panel(qmk_side_panel_kind::doctype_tasks,
                          [] { return std::make_unique<varn_doctype_config_tasks>(); });
  qmk_register_trigger_properties(RunTriggerProperties);
  qmk_register_search_dialog([](const std::string& title, C_Varnex_Batch* batch) {
    qmk_search_panel search(title);
    search.openBatch = batch;
    return search.ShowDialog() ? 1 : 0;
  });
  varn_register_field_popup([](varn_client* client, C_Varnex_Batch* batch, varn_inputform* form,
                               varn_user_field_info* field, webui::WLineEdit* edit) -> std::unique_ptr<webui::WObject> {
    auto popup = std::make_unique<qmk_suggestion_popup>(client, batch, form, field);
    popup->bind(edit);
    return popup;
  });
}
