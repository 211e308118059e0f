#pragma once
// How an uploaded PDF is imported: the mode (detect, extract the page images, convert to
// image), the conversion's resolution and colour, the text layer, orientation, keeping the
// original page or document, the pages, and whether the choice holds for the following PDF
// files of the upload. Values come from the user's last choice for the job, then from older
// job parameters ("ExtractPdfOptions/*"), then from the job's forced options; confirming
// stores the user's choice and deletes the older job parameters.

#include <webui/WDialog.h>

#include <functional>
#include <string>

class qmk_app;

namespace webui {
class WCheckBox;
class WComboBox;
class WContainerWidget;
class WLineEdit;
class WRadioButton;
}  // namespace webui

// One setting read through its levels: the user's value, else the older job key, else the
// job's forced option; a second key of a level is read when the first gives an empty text.
struct qmk_pdf_option_keys {
  const char* user_suffix;
  const char* user_default;
  const char* user_suffix_2;
  const char* job_key;
  const char* job_default;
  const char* job_key_2;
  const char* forced_key;
  const char* forced_default;
  const char* forced_key_2;
};
using qmk_param_reader = std::function<std::string(const std::string& key, const std::string& fallback)>;
std::string qmk_read_pdf_option(const qmk_pdf_option_keys& keys, const qmk_param_reader& user,
                                const qmk_param_reader& job);
// The mode of the three levels: a user or forced text ("extract_auto" 2, "cv_to_img" 0, other
// 1), or the older job number (1 extract, 2 automatic, other 0).
int qmk_read_pdf_mode(const qmk_param_reader& user, const qmk_param_reader& job);

class qmk_dlg_pdf_extract_options : public webui::WDialog {
 public:
  qmk_dlg_pdf_extract_options(qmk_app& app, const std::string& title, const std::string& job_id,
                              const std::string& file_name, int files);

  int ShowDialog();
  void handleOk();
  void handle_extract_auto();
  void handle_extract_img();
  void handle_cv_to_img();
  void Validation();

  int mode = 2;
  int apply_to_all = 0;
  int extract_text = 0;
  int omit_text = 0;
  std::string color;
  std::string resolution;
  std::string pages;
  int detect_orientation = 0;
  int keep_page = 0;
  int keep_document = 0;

 private:
  void SelectMode(webui::WRadioButton* chosen);
  std::string UserKey(const std::string& suffix) const { return job_id_ + suffix; }

  qmk_app& app_;
  std::string job_id_;
  int files_;
  webui::WRadioButton* auto_button_ = nullptr;
  webui::WRadioButton* extract_button_ = nullptr;
  webui::WRadioButton* convert_button_ = nullptr;
  webui::WContainerWidget* conversion_ = nullptr;
  webui::WComboBox* resolution_box_ = nullptr;
  webui::WComboBox* color_box_ = nullptr;
  webui::WCheckBox* boxes_[5] = {};
  webui::WLineEdit* pages_edit_ = nullptr;
  webui::WCheckBox* apply_box_ = nullptr;
};
