#pragma once
// How one capture-table column is read by OCR, with what its settings read from the column's
// cells at once: the character set, kind of value, mask, expression, line, cleaning and
// formats ("Captura datos"), the engine and the crop's treatment ("Motor OCR"), a result row,
// the crop before and after its treatment, and steps through the column's cells.
//
// The dialog edits the column record's settings in place and keeps nothing else but the
// auto-refresh choice (user parameter "dlg_fieldsetup_autorefresh", shared with the field
// properties). The column's crops are cut by its module into a scratch folder of the dialog's
// own, which goes with the dialog. Use:
//   qmk_dlg_xgrid_column_properties dialog(qmk_loc("Propiedades zona de captura"));
//   if (!dialog.PrepareCrops(module, table_id, column_id, page)) return;  // no cells
//   dialog.area_info = &column->ocr;
//   dialog.page_hocr = canvas->page_words.get();
//   dialog.current_batch = canvas->batch;
//   dialog.ShowDialog();

#include "FieldOcrChoices.h"

#include <core/ocr/C_Varnex_OCRAreaInfo.h>

#include <webui/WDialog.h>

#include <opencv2/core.hpp>

#include <string>
#include <vector>

class C_LinkedModule;
class C_Varnex_Batch;
class varn_HOCR;
class varn_img_view;
class varn_ocr_engines_table;
class varn_ocr_helpline;
class varn_ocr_treatment_toolbar;

namespace webui {
class WCheckBox;
class WComboBox;
class WLineEdit;
class WTable;
class WTemplate;
}  // namespace webui

class qmk_dlg_xgrid_column_properties : public webui::WDialog {
 public:
  explicit qmk_dlg_xgrid_column_properties(const std::string& window_title);
  ~qmk_dlg_xgrid_column_properties() override;

  // Asks the table's module for the column's cell crops on `page` into the dialog's scratch
  // folder ("xgrid_column_adv_OCR_prepare_crops"); true when it answered with at least one.
  bool PrepareCrops(C_LinkedModule* module, const std::string& table_id, const std::string& column_id, int page);
  // 1 when the dialog ended accepted ("Cerrar" or Enter); the record holds the last refresh.
  int ShowDialog();
  void Activation();
  void handle_refresh_results();
  void ReadCurrentCrop();
  void handle_autorefresh_changed();
  void handleOk();
  // One crop back or forward, read at once; nothing past either end.
  void StepCrop(int offset);

  // The context, set by the caller (PrepareCrops fills the crops and their places).
  C_Varnex_OCRAreaInfo* area_info = nullptr;
  std::vector<std::string> crop_files;                      // the cells as drawn, in row order
  std::vector<std::string> adjusted_crop_files;             // the same fitted to their text
  std::vector<cv::Rect> crop_places, adjusted_crop_places;  // on the page, in its words' pixels
  unsigned crop_index = 0;
  const varn_HOCR* page_hocr = nullptr;
  C_Varnex_Batch* current_batch = nullptr;

 private:
  std::string tr(const std::string& text) const;
  Translate Translator() const;
  bool Adjusted() const;
  size_t CropCount() const;
  std::unique_ptr<webui::WContainerWidget> BuildCapturePage();
  std::unique_ptr<webui::WTemplate> BuildDataForm();
  std::unique_ptr<webui::WTemplate> BuildCheckForm();
  std::unique_ptr<webui::WContainerWidget> BuildEnginePage();
  void ConnectChange(webui::WWidget* widget);
  void RefreshWhenAutomatic();
  void ChooseTreatment(const std::string& property, const std::string& value);
  void ApplyForm();
  void ShowReading(int confidence, const std::string& value, const std::string& raw, const std::string& engine);

  std::string scratch_;  // the crops' folder, removed with the dialog

  webui::WTemplate* data_form_ = nullptr;
  varn_ocr_helpline* charset_ = nullptr;
  webui::WComboBox* kind_ = nullptr;
  varn_ocr_helpline* searchmask_ = nullptr;
  varn_ocr_helpline* regexp_ = nullptr;
  webui::WComboBox* captureline_ = nullptr;
  webui::WLineEdit* removestring_ = nullptr;
  webui::WComboBox* dateformat_ = nullptr;
  webui::WComboBox* decimalseparator_ = nullptr;
  webui::WComboBox* negativeformat_ = nullptr;
  webui::WCheckBox* allowspaces_ = nullptr;
  webui::WCheckBox* allowcr_ = nullptr;
  webui::WCheckBox* autorefresh_ = nullptr;
  webui::WTemplate* check_form_ = nullptr;
  webui::WComboBox* check_method_ = nullptr;
  webui::WLineEdit* trigger_level_ = nullptr;
  webui::WLineEdit* check_true_ = nullptr;
  webui::WLineEdit* check_false_ = nullptr;
  webui::WTable* result_ = nullptr;
  varn_img_view* crop_before_ = nullptr;
  varn_img_view* crop_after_ = nullptr;
  varn_ocr_treatment_toolbar* treatment_ = nullptr;
  varn_ocr_engines_table* engines_ = nullptr;
};
