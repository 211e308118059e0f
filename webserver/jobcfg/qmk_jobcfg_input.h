#pragma once
// The job's input page ("Entrada"): how documents enter the job's batches. Six sections in
// one scrolling column: web upload and batch naming, document separation, blank-page
// detection, the PDF import options the job forces, the hot-folder service, and the mail
// accounts. Job parameters are stored at once with their "JobSettingsChanged" entry; the
// settings kept in the job object (base name for new batches, separation, module list) save
// the job and write entries of their own.

#include <core/job/JobSeparation.h>

#include <memory>
#include <string>

class C_Varnex_Job;
namespace webui {
class WCheckBox;
class WComboBox;
class WContainerWidget;
class WLineEdit;
class WPushButton;
class WRadioButton;
class WTable;
class WTemplate;
class WVBoxLayout;
}  // namespace webui

class qmk_jobcfg_input {
 public:
  // When a stored switch shows on: the integer at the start of the text is 1 ("01" too), or
  // the text is exactly "1".
  enum class OnRule { leading_one, exactly_one };
  // A switch of a section: its job parameter, caption (Spanish, looked up unless the row says
  // otherwise), default and on rule.
  struct Switch {
    const char* key;
    const char* caption;
    const char* default_value;
    OnRule rule;
  };
  static bool ShowsOn(const std::string& stored, OnRule rule);

  // The hot-folder image-extraction list: its entries in order ("Convertir a imagen",
  // "Extraer imágenes", "Detectar automáticamente"), the entry a stored code shows ("convert",
  // "auto", anything else "extract") and the code an entry stores.
  static constexpr const char* kImageExtractionEntries[] = {"Convertir a imagen", "Extraer imágenes",
                                                            "Detectar automáticamente"};
  static int ImageExtractionEntry(const std::string& stored);
  static std::string ImageExtractionCode(int entry);

  // The identifier of the blank-page module and the configuration it gets when the job's
  // configuration text for new modules is empty.
  static constexpr const char* kBlankPageModule = "Varn_blankpage.VarnBlankPage";
  static const char* const kBlankPageDefaultConfig;
  // A page list the PDF pages field accepts ("1-", "1-2", "2-", "1,2,8", "-3").
  static constexpr const char* kPagesExpression = "^((-?)\\d+(-?)(\\d+)?)(,\\d+(-\\d+)?(-?))*$";

  explicit qmk_jobcfg_input(C_Varnex_Job* job);
  ~qmk_jobcfg_input();

  std::unique_ptr<webui::WVBoxLayout> CreateLayoutView();

  void handle_input_allow_create_batches_toggle();
  void handle_input_force_entity_batches_toggle();
  void handle_input_allow_set_batches_name();
  void handle_input_allow_add_to_batches_toggle();
  void handle_input_leBatchNames();
  void handle_input_leBatchNames_varW();
  void handle_extract_auto();
  void handle_extract_img();
  void handle_cv_to_img();
  void Validation();
  void PopulateImap();

 private:
  // Sections, in the page's order.
  void AddWebUpload(webui::WContainerWidget* page);
  void AddSeparation(webui::WContainerWidget* page);
  void AddBlankPage(webui::WContainerWidget* page);
  void AddPdfImport(webui::WContainerWidget* page);
  void AddHotFolder(webui::WContainerWidget* page);
  void AddMail(webui::WContainerWidget* page);

  // A switch showing its stored value (not yet connected).
  std::unique_ptr<webui::WCheckBox> NewSwitch(const Switch& row, bool translated = true) const;
  // A switch on a line of its own in the container, stored by the switch saver.
  webui::WCheckBox* AddStoredSwitch(webui::WContainerWidget* container, const Switch& row);
  // The job saved; then the "JobSettingsChanged" entry with the text.
  void SaveJobAndLog(const std::string& text);
  void StoreSwitch(const webui::WCheckBox* box, const char* key);

  // Separation.
  void BindSeparationRows(webui::WTemplate* rows);
  void ChooseSeparation(JobSeparation::Mode mode, const char* entry);
  void ChooseEveryNPages();
  void ShowSeparationModes();
  void StorePageCount();
  void StorePatchCodeMode();
  void ToggleBlankPage(const webui::WCheckBox* box);

  // PDF import.
  void BindPdfConversion(webui::WContainerWidget* options);
  void BindPdfOtherOptions(webui::WContainerWidget* options);
  void ShowStoredPdfMode();
  void StoreExtractMode(webui::WRadioButton* chosen, const char* code);
  void StorePages();

  // Mail.
  void AddAccountRow(int row, const std::string& name, const std::string& server, const std::string& user, int active);
  void AddAccount();
  void EditAccount(const std::string& name);
  void DeleteAccount(const std::string& name);

  C_Varnex_Job* job;
  webui::WCheckBox* create_batches_box = nullptr;
  webui::WCheckBox* entity_box = nullptr;
  webui::WLineEdit* batch_name_edit = nullptr;
  webui::WPushButton* variables_button = nullptr;
  webui::WCheckBox* set_name_box = nullptr;
  webui::WCheckBox* add_to_batches_box = nullptr;
  webui::WCheckBox* pdf_box = nullptr;
  webui::WCheckBox* image_box = nullptr;
  webui::WTable* accounts_table = nullptr;
  webui::WRadioButton* extract_auto_choice = nullptr;
  webui::WRadioButton* extract_img_choice = nullptr;
  webui::WRadioButton* convert_choice = nullptr;
  webui::WContainerWidget* conversion_box = nullptr;
  webui::WContainerWidget* other_options_box = nullptr;
  webui::WTemplate* conversion_template = nullptr;
  webui::WTemplate* other_options_template = nullptr;
  webui::WComboBox* resolution_list = nullptr;
  webui::WComboBox* color_list = nullptr;
  webui::WCheckBox* extract_text_box = nullptr;
  webui::WCheckBox* omit_text_box = nullptr;
  webui::WCheckBox* orientation_box = nullptr;
  webui::WCheckBox* save_page_box = nullptr;
  webui::WCheckBox* save_document_box = nullptr;
  webui::WLineEdit* pages_edit = nullptr;
  // The separation rows (held by the page, as their handlers set each other).
  webui::WCheckBox* manual_box = nullptr;
  webui::WCheckBox* every_n_box = nullptr;
  webui::WLineEdit* page_count_edit = nullptr;
  webui::WCheckBox* patch_box = nullptr;
  webui::WComboBox* patch_list = nullptr;
};
