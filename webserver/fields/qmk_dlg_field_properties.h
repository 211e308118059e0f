#pragma once
// The properties of one capture zone of the current document type: where and how the zone
// is read (page, characters, kind of value, mask, expression, line, cleaning, formats), its
// OCR engine and image treatment, its linked triggers, and deleting it. Every change is read
// again on the current document at once (while "Refrescar automáticamente" is on, or on
// "Refrescar"), shown with its crops and confidence, and saved into the type.
//
// The caller sets the context, then ShowDialog runs the dialog modally; it opens only while
// the signed-in user holds the type's check-out, since each refresh saves the type.

#include <webserver/canvas/FieldOcrChoices.h>

#include <webui/WDialog.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class C_Varnex_Batch;
class C_Varnex_Shared_Type;
class C_Varnex_Shared_Type_DataField;
class varn_advanced_field;
struct advfld_search_funtion;
class varn_img_view;
class varn_item;
class varn_ocr_engines_table;
class varn_ocr_helpline;
class varn_ocr_treatment_toolbar;

namespace webui {
class WCheckBox;
class WComboBox;
class WContainerWidget;
class WLineEdit;
class WMenu;
class WPushButton;
class WStandardItem;
class WStandardItemModel;
class WTable;
class WTemplate;
class WToolBar;
class WTreeView;
}  // namespace webui

class qmk_dlg_field_properties : public webui::WDialog {
 public:
  explicit qmk_dlg_field_properties(const std::string& window_title);
  ~qmk_dlg_field_properties() override;

  // 1 when the dialog ended accepted ("Cerrar", or a confirmed "Borrar zona"); 0 when it
  // ended otherwise or did not open (no check-out of the type by the signed-in user).
  int ShowDialog();
  // What destroying the dialog does to its field: the advanced extraction is written into it
  // and the dialog no longer refers to it. The kit deletes a dialog only once the handler
  // that dropped it has returned, when the field may be gone, so its caller releases the
  // field when it destroys the dialog.
  void ReleaseField();
  void handleOk();
  void handle_delete_zone();
  void handle_refresh_results();
  void Activation();
  // The advanced extraction page's actions.
  void PopulateTreeAdvExtract(int select = -1);  // selects the node of step `select`
  void PopulateTreeAdvExtractPreview();
  void TreeAdvEditItem();
  void TreeAdvDeleteItem();
  void TreeAdvMoveUp();
  void TreeAdvMoveDown();
  void TreeAdvLoadPreset();
  void TreeAdvSavePreset();

  // The context, set by the caller; the dialog owns none of it.
  varn_item* document = nullptr;
  int current_page = 1;  // 1-based, within the document
  C_Varnex_Shared_Type_DataField* datafield = nullptr;
  C_Varnex_Batch* batch = nullptr;
  C_Varnex_Shared_Type* doctype = nullptr;
  std::string action = "ocrp";  // or "ocrp_trg_err"

 private:
  std::string tr(const std::string& text) const;
  Translate Translator() const;
  bool HoldsCheckOut() const;
  std::string Property(const std::string& key, const std::string& fallback = "") const;
  void SetProperty(const std::string& key, const std::string& value);

  // Data capture page.
  std::unique_ptr<webui::WContainerWidget> BuildCapturePage();
  std::unique_ptr<webui::WTemplate> BuildDataForm();
  std::unique_ptr<webui::WTemplate> BuildCheckForm();
  std::unique_ptr<webui::WTable> BuildResultTable();
  void ConnectChange(webui::WWidget* widget, const std::string& handler);
  void RefreshWhenAutomatic(const std::string& handler);
  void handle_autorefresh_changed();
  void ApplyCaptureWidgets();
  // The capture properties as the page's widgets give them now.
  std::map<std::string, std::string> CaptureWidgetValues() const;
  void ShowPageChoice();
  // OCR engine page.
  std::unique_ptr<webui::WContainerWidget> BuildEnginePage();
  void ChooseTreatment(const std::string& property, const std::string& value);
  void ShowCrops(const std::string& before, const std::string& after);
  void ShowReading();
  // Linked triggers page.
  std::unique_ptr<webui::WContainerWidget> BuildTriggersPage();
  void Unlink(const std::string& name, webui::WPushButton* button, int row);
  // Advanced extraction page.
  std::unique_ptr<webui::WContainerWidget> BuildAdvancedPage();
  webui::WPushButton* AddToolButton(webui::WToolBar* bar, const char* icon, const std::string& tooltip,
                                    const std::string& name);
  std::string AdvStepLabel(const advfld_search_funtion& step) const;
  // The index of the selected step; -1 when the selected node is no step's.
  int SelectedAdvStep() const;
  // Runs the step dialog of the kind on `step` (a new one when null); the edited record in
  // `result` when accepted.
  bool RunStepDialog(int type, const std::string& title, advfld_search_funtion* step, advfld_search_funtion& result);
  void AddAdvStep(int type, const std::string& title);
  void MoveAdvStep(int offset);
  // The steps into the field's "advextract".
  void WriteAdvExtract();

  // Data form.
  webui::WTemplate* data_form_ = nullptr;
  webui::WComboBox* zone_page_ = nullptr;
  varn_ocr_helpline* charset_ = nullptr;
  webui::WComboBox* kind_ = nullptr;
  varn_ocr_helpline* searchmask_ = nullptr;
  varn_ocr_helpline* regexp_ = nullptr;
  webui::WComboBox* captureline_ = nullptr;
  webui::WLineEdit* removestring_ = nullptr;
  webui::WComboBox* dateformat_ = nullptr;
  webui::WComboBox* decimalseparator_ = nullptr;
  webui::WComboBox* negativeformat_ = nullptr;
  webui::WLineEdit* field_name_ = nullptr;
  webui::WCheckBox* allowspaces_ = nullptr;
  webui::WCheckBox* allowcr_ = nullptr;
  webui::WCheckBox* disableocr_ = nullptr;
  webui::WCheckBox* autorefresh_ = nullptr;
  // Check form.
  webui::WTemplate* check_form_ = nullptr;
  webui::WComboBox* check_method_ = nullptr;
  webui::WLineEdit* trigger_level_ = nullptr;
  webui::WLineEdit* check_true_ = nullptr;
  webui::WLineEdit* check_false_ = nullptr;
  webui::WTable* result_ = nullptr;
  // What the capture widgets showed when last set from the field: only a property whose
  // widget the person changed since is stored.
  std::map<std::string, std::string> shown_values_;
  // OCR engine page.
  varn_img_view* crop_before_ = nullptr;
  varn_img_view* crop_after_ = nullptr;
  varn_ocr_treatment_toolbar* treatment_ = nullptr;
  varn_ocr_engines_table* engines_ = nullptr;
  // Linked triggers page.
  webui::WTable* triggers_ = nullptr;
  // Advanced extraction page.
  std::unique_ptr<varn_advanced_field> adv_;
  std::shared_ptr<webui::WStandardItemModel> adv_model_;
  webui::WTreeView* adv_tree_ = nullptr;
  std::map<const webui::WStandardItem*, int> adv_nodes_;  // step node → index in the list
  webui::WTable* adv_preview_ = nullptr;

  bool deleted_ = false;
};
