#include "RegisterPanels.h"

#include "qmk_itag_panel.h"
#include "qmk_master_panel.h"
#include "qmk_suggestion_popup.h"

#include <webserver/verify/varn_inputform_popups.h>

void RegisterPanels() {
  qmk_register_side_panel(qmk_side_panel_kind::master_key, [] { return std::make_unique<qmk_master_panel>(); });
  qmk_register_side_panel(qmk_side_panel_kind::itag, [] { return std::make_unique<qmk_itag_panel>(); });
  varn_register_field_popup([](varn_client* client, C_Varnex_Batch* batch, varn_inputform* form,
                               varn_user_field_info* field, webui::WLineEdit* edit) -> std::unique_ptr<webui::WObject> {
    auto popup = std::make_unique<qmk_suggestion_popup>(client, batch, form, field);
    popup->bind(edit);
    return popup;
  });
}
