// qmk_app: the host callbacks of the core that need the page (message boxes and the
// selection dialog), and the state icons of batches and documents.
#include <webserver/dialogs/scripting_dlg_options.h>
#include "qmk_app.h"
#include "qmk_helpers.h"
#include "qmk_loc.h"
#include "qmk_status_icons.h"

#include <webui/WMessageBox.h>

namespace {

using webui::StandardButton;

constexpr std::size_t kMessageBoxTextLength = 1200;

// The buttons of a message-box type (the types of the Windows message box).
StandardButton ButtonsOfType(long type) {
  switch (type) {
    case 1:
      return StandardButton::Ok | StandardButton::Cancel;
    case 2:
      return StandardButton::Abort | StandardButton::Retry | StandardButton::Ignore;
    case 3:
      return StandardButton::Yes | StandardButton::No | StandardButton::Cancel;
    case 4:
      return StandardButton::Yes | StandardButton::No;
    case 5:
      return StandardButton::Retry | StandardButton::Cancel;
    default:
      return StandardButton::Ok;
  }
}

// The Windows message box's answer code of a button; 0 for none.
long AnswerOfButton(StandardButton button) {
  switch (button) {
    case StandardButton::Ok:
      return 1;
    case StandardButton::Cancel:
      return 2;
    case StandardButton::Abort:
      return 3;
    case StandardButton::Retry:
      return 4;
    case StandardButton::Ignore:
      return 5;
    case StandardButton::Yes:
      return 6;
    case StandardButton::No:
      return 7;
    default:
      return 0;
  }
}

}  // namespace

std::string qmk_app::Get_BatchStatusIcon(const std::string& state) { return qmk_batch_status_icon(state); }

std::string qmk_app::Get_DocumentStatusIcon(const std::string& state) { return qmk_document_status_icon(state); }

std::string qmk_app::Get_DocumentStatusTooltip(const std::string& state) const {
  const std::string key = qmk_document_status_tooltip_key(state);
  return key.empty() ? key : qmk_loc(*this, key);
}

// Blocks the script until the user answers (a nested loop on the session's thread).
long qmk_app::MsgBox(const std::string& caption, const std::string& text, long type, long /*reserved*/) {
  const std::string shown = qmk_utf8_prefix(text, kMessageBoxTextLength);
  return AnswerOfButton(webui::WMessageBox::show(caption, shown, ButtonsOfType(type)));
}

short qmk_app::dlg_seloption_prepare(const std::string& title, const std::string& text) {
  seloption.Prepare(title, text);
  return 1;
}

short qmk_app::dlg_seloption_add_column(const std::string& title, const std::string& format) {
  seloption.seloption_columns.emplace_back(title, format);
  return 1;
}

short qmk_app::dlg_seloption_add_row(const std::string& value) {
  seloption.seloption_rows.push_back(value);
  return static_cast<short>(seloption.seloption_rows.size());
}

void qmk_app::dlg_seloption_setrowtext(short row, short column, const std::string& text) {
  seloption.SetCell(row, column, text);
}

void qmk_app::dlg_seloption_setparam(const std::string& name, const std::string& value) {
  seloption.seloption_params.emplace_back(name, value);
}

std::string qmk_app::dlg_seloption_show() {
  auto dialog = std::make_unique<scripting_dlg_options>(seloption.seloption_title, seloption);
  return dialog->ShowDialog();
}
