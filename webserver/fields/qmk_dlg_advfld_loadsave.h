#pragma once
// Picks the name of an advanced-extraction preset of one field of the batch's job, to load
// (the name must exist) or to save (an existing name asks before it is overwritten). Presets
// are the files "<name>.xml" in AdvFieldPresetFolder; a name is one plain file name.

#include <webui/WDialog.h>

#include <memory>
#include <string>

class C_Varnex_Batch;
class varn_client;

namespace webui {
class WLineEdit;
class WSuggestionPopup;
}  // namespace webui

// "<program_data_dir>/AdvFieldsPresets/<job folder>/<field>", the job folder and the field
// name each kept as one safe folder name.
std::string AdvFieldPresetFolder(varn_client& client, const std::string& job_folder, const std::string& field);
// Nonzero for a name that can be a preset: not empty, without "/", "\" or "..".
int IsPresetName(const std::string& name);

class qmk_dlg_advfld_loadsave : public webui::WDialog {
 public:
  explicit qmk_dlg_advfld_loadsave(const std::string& title);
  ~qmk_dlg_advfld_loadsave() override;

  // Mode 1 load, 0 save; true when a name was accepted, its file then in `path`.
  bool ShowDialog(int mode);
  void handleOk();

  std::string field_name;
  C_Varnex_Batch* batch = nullptr;
  std::string path;

 private:
  std::string tr(const std::string& text) const;
  std::string Folder() const;

  int mode_ = 1;
  webui::WLineEdit* name_ = nullptr;
  std::unique_ptr<webui::WSuggestionPopup> popup_;
};
