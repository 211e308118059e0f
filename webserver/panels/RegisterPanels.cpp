/*
 * Connects the side panels and dialogs of this folder to the registration hooks, so that the code
 * asking for them needs no knowledge of their classes. What is handed over is a factory or a
 * function to run, and no panel or dialog is built during registration itself.
 */
#include "RegisterPanels.h"

#include "qmk_dlg_create_anchor_trigger.h"
#include "qmk_dlg_itagcandidates.h"
#include "qmk_dlg_trigger_props.h"
#include "qmk_itag_dialog.h"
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
  // Each factory call builds a new panel whose ownership passes to the caller, so panels made here
  // share no instance.
  qmk_register_side_panel(qmk_side_panel_kind::master_key, [] { return std::make_unique<qmk_master_panel>(); });
  qmk_register_side_panel(qmk_side_panel_kind::itag, [] { return std::make_unique<qmk_itag_panel>(); });
  qmk_register_side_panel(qmk_side_panel_kind::trigger, [] { return std::make_unique<qmk_trigger_panel>(); });
  qmk_register_side_panel(qmk_side_panel_kind::doctype_props, [] { return std::make_unique<varn_doctype_props>(); });
  qmk_register_side_panel(qmk_side_panel_kind::doctype_tasks,
                          [] { return std::make_unique<varn_doctype_config_tasks>(); });
  qmk_register_trigger_properties(RunTriggerProperties);
  qmk_register_anchor_trigger(RunAnchorTrigger);
  // The dialog is a local object, so it lives exactly as long as ShowDialog runs and its result
  // must be returned by value.
  qmk_register_itag_dialog(
      [](const std::string& title, qmk_indexview_app* workspace, varn_user_field_info* field, const std::string& text) {
        qmk_itag_dialog dialog(title);
        return dialog.ShowDialog(workspace, field, text, "", "");
      });
  qmk_register_itag_candidates([](qmk_itag_candidates_context& context) {
    qmk_dlg_itagcandidates dialog(context.title);
    dialog.simple_view = context.simple_view;
    return dialog.ShowDialog(context.result, context.batch, context.document, context.page);
  });
  // The batch has to be set before ShowDialog; the bool is turned into the 1 or 0 the hook
  // returns.
  qmk_register_search_dialog([](const std::string& title, C_Varnex_Batch* batch) {
    qmk_search_panel search(title);
    search.openBatch = batch;
    return search.ShowDialog() ? 1 : 0;
  });
  // The return type is spelled out because the lambda would otherwise return a pointer to the
  // derived popup. The popup is bound to its edit before ownership leaves with the return.
  varn_register_field_popup([](varn_client* client, C_Varnex_Batch* batch, varn_inputform* form,
                               varn_user_field_info* field, webui::WLineEdit* edit) -> std::unique_ptr<webui::WObject> {
    auto popup = std::make_unique<qmk_suggestion_popup>(client, batch, form, field);
    popup->bind(edit);
    return popup;
  });
}
