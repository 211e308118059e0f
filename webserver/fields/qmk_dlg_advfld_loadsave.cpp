/*
 * Lets the user pick a preset file by name and leaves its full path in `path`. ShowDialog works
 * out the folder from the session, the batch's job and the field, creates it if needed and offers
 * the names found there. handleOk then checks the typed name according to the mode and either
 * keeps the dialog open or accepts. Reading or writing the preset itself is left to the caller.
 */
#include "qmk_dlg_advfld_loadsave.h"

#include "qmk_dlg_advfld_step.h"

#include <webserver/dialogs/qmk_loc_current.h>
#include <webserver/session/qmk_app.h>

#include <common/FileUtils.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/client/varn_client.h>
#include <core/files/SafeFolderName.h>
#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WSuggestionPopup.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

constexpr const char* kModule = "varn_qmv.exe";
constexpr const char* kExtension = ".xml";

// The names of the presets in the folder, in name order.
std::vector<std::string> PresetNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    // The extension is compared exactly: "a.xml" is listed as "a", while "a.XML" is passed over.
    if (entry.is_regular_file(error) && entry.path().extension() == kExtension)
      names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::string AdvFieldPresetFolder(varn_client& client, const std::string& job_folder, const std::string& field) {
  return client.CheckPathVars("%program_data_dir%", 0) + "/AdvFieldsPresets/" + SafeFileName(job_folder) + "/" +
         SafeFileName(field);
}

int IsPresetName(const std::string& name) {
  // Keeps the name from leading out of the preset folder. "a.b" passes and becomes "a.b.xml";
  // "a..b" and "x/a" do not.
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}

qmk_dlg_advfld_loadsave::qmk_dlg_advfld_loadsave(const std::string& title) : webui::WDialog(title) {
  setObjectName("advfld_preset");
}

qmk_dlg_advfld_loadsave::~qmk_dlg_advfld_loadsave() = default;

std::string qmk_dlg_advfld_loadsave::tr(const std::string& text) const { return qmk_loc_current(text); }

std::string qmk_dlg_advfld_loadsave::Folder() const {
  qmk_app* app = qmk_app::instance();
  // An empty result means there is no folder to work in: ShowDialog then offers no names and
  // handleOk refuses every name.
  if (!app || !batch || !batch->GetJob()) return "";
  return AdvFieldPresetFolder(app->client(), batch->GetJob()->job_basedir(), field_name);
}

bool qmk_dlg_advfld_loadsave::ShowDialog(int mode) {
  CNFLogAv log(kModule, "qmk_dlg_advfld_loadsave::ShowDialog");
  mode_ = mode;
  setWidth(webui::WLength(480));
  name_ = contents()->addNew<webui::WContainerWidget>()->addNew<webui::WLineEdit>();
  name_->setObjectName("advfld_preset_name");
  name_->setPlaceholderText(tr("Nombre de plantilla"));
  const std::string folder = Folder();
  std::vector<std::string> names;
  // The folder is created in load mode too; if that fails, the dialog still opens, with no
  // suggestions.
  if (!folder.empty() && CreateFolderTree(folder)) names = PresetNames(folder);
  popup_ = AdvSuggestionPopup(names);
  popup_->forEdit(name_, webui::PopupTrigger::DropDownIcon);
  auto add_button = [this](const std::string& text, const char* icon, const char* name) {
    auto* button = footer()->addNew<webui::WPushButton>(tr(text));
    button->setIcon(webui::WLink(std::string("qmv/icons_o/24x24/") + icon));
    button->setObjectName(name);
    return button;
  };
  add_button("Aceptar", "check.png", "advfld_preset_ok")->clicked().connect([this] { handleOk(); });
  add_button("Cancelar", "delete.png", "advfld_preset_cancel")->clicked().connect([this] { reject(); });
  contents()->enterPressed().connect([this] { handleOk(); });
  return exec() == webui::DialogCode::Accepted;
}

void qmk_dlg_advfld_loadsave::handleOk() {
  CNFLogAv log(kModule, "qmk_dlg_advfld_loadsave::handleOk");
  const std::string name = name_->text();
  const std::string folder = Folder();
  const std::string chosen = folder + "/" + name + kExtension;
  // The file is looked up only once the name and folder have passed, so a path built from a
  // refused name is never probed.
  const bool exists = IsPresetName(name) && !folder.empty() && FileExists(chosen);
  // A missing file is an error only when loading; when saving it is simply a new preset.
  if (!IsPresetName(name) || folder.empty() || (mode_ == 1 && !exists)) {
    webui::WMessageBox::show(tr("Acción"), tr("Nombre de plantilla no es válido."), webui::StandardButton::Ok);
    return;
  }
  // Any answer but Yes returns to the open dialog, where another name can be typed.
  if (mode_ == 0 && exists &&
      webui::WMessageBox::show(tr("Acción"), tr("¿Desea sobreescribir una plantilla existente?"),
                               webui::StandardButton::Yes | webui::StandardButton::Cancel) !=
          webui::StandardButton::Yes)
    return;
  // Set only here, so a cancelled run leaves `path` unchanged.
  path = chosen;
  accept();
}
