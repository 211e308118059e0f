/*
 * Shows one field's name, check result and description in a modal dialog, with the result box
 * coloured by whether the check failed.
 */
#include "qmk_dlg_showobj_info.h"

#include <webserver/dialogs/qmk_loc_current.h>

#include <core/batch/varn_item.h>
#include <core/job/varn_user_field_info.h>
#include <webui/WColor.h>
#include <webui/WContainerWidget.h>
#include <webui/WCssDecorationStyle.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WTextArea.h>

qmk_dlg_showobj_info::qmk_dlg_showobj_info(varn_user_field_info* field_info_, varn_item* document_,
                                           const std::string& title)
    : webui::WDialog(title), field_info(field_info_), document(document_) {
  setObjectName("field_info_dialog");
}

// Only a stored "0" counts as failed; a field with no check state reads as OK. The flag is written
// on every path, so the caller's earlier value does not matter.
std::string qmk_dlg_showobj_info::CheckMessage(const varn_item& document, const std::string& field_name, bool& failed) {
  auto state = document.fields.find("sysval_" + field_name);
  failed = state != document.fields.end() && state->second == "0";
  if (!failed) return "Field OK.";
  std::string message = document.get_FieldValue("sysval_txt_" + field_name, "");
  const std::string prefix = "Error:";
  // The search resumes at the same place because the rest of the text has moved up. Spaces stay:
  // "Error: Falta" becomes " Falta".
  for (size_t at = message.find(prefix); at != std::string::npos; at = message.find(prefix, at))
    message.erase(at, prefix.size());
  return message;
}

int qmk_dlg_showobj_info::ShowDialog() {
  setWidth(webui::WLength(600));
  auto* box = contents()->addNew<webui::WContainerWidget>();
  // Without a field the name is empty and the dialog still opens.
  const std::string name = field_info ? field_info->GetName() : std::string();
  box->addNew<webui::WLineEdit>(name)->setObjectName("field_info_name");
  bool failed = false;
  // CheckMessage sets the flag that picks the colour below, so this must run first. Without a
  // document the flag stays false and the box is green.
  auto* message = box->addNew<webui::WTextArea>(document ? CheckMessage(*document, name, failed) : "Field OK.");
  message->setObjectName("field_info_message");
  message->setHeight(webui::WLength(120));
  message->decorationStyle().setBackgroundColor(failed ? webui::WColor(224, 128, 128) : webui::WColor(128, 224, 128));
  description_area = box->addNew<webui::WTextArea>(field_info ? field_info->description : std::string());
  description_area->setObjectName("field_info_description");
  description_area->setReadOnly(true);
  description_area->setHeight(webui::WLength(120));
  contents()->addStyleClass("p-1");
  auto* close = footer()->addNew<webui::WPushButton>(qmk_loc_current("Cerrar"));
  close->setObjectName("field_info_close");
  close->setIcon(webui::WLink("qmv/icons_o/24x24/delete.png"));
  close->clicked().connect([this] { reject(); });
  contents()->enterPressed().connect([this] { reject(); });
  // The button and Enter both reject, so those ways out return 0.
  return exec() == webui::DialogCode::Accepted ? 1 : 0;
}
