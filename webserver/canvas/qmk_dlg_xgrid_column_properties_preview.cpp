// What the column's settings read from the current crop: the form copied into the settings,
// the crop read by the core's field processing under the progress dialog, and the reading
// shown in the result row, the engines table and the two crop views.

#include "qmk_dlg_xgrid_column_properties.h"

#include "varn_img_view.h"
#include "varn_ocr_widgets.h"

#include <webserver/session/qmk_app.h>

#include <common/HtmlEscape.h>
#include <core/log/CNFLogAv.h>
#include <core/ocr/C_Varnex_OCRResultInfo.h>
#include <core/ocr/varn_field_proc.h>
#include <core/ocr/varn_zone_reader.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WLineEdit.h>
#include <webui/WTable.h>
#include <webui/WTableRow.h>
#include <webui/WTemplate.h>

#include <algorithm>

// Brings the form's present values to the crop on show. They are copied into the record first,
// because ReadCurrentCrop hands that record to the reader; without a record nothing happens.
void qmk_dlg_xgrid_column_properties::handle_refresh_results() {
  CNFLogAv log("varn_qmv.exe", "qmk_dlg_xgrid_column_properties::handle_refresh_results");
  if (!area_info) return;
  // Stays alive until the method returns, so its scope takes in the copying, the reading and the
  // zooming.
  const varn_ocr_form::ReadingProgress progress;
  ApplyForm();
  ReadCurrentCrop();
  Activation();
  // Zooming comes last because ReadCurrentCrop replaces the images of both views.
  crop_before_->ZoomWidth();
  crop_after_->ZoomWidth();
}

// Writes straight into the caller's record, which must be set; handle_refresh_results checks that
// before the call.
void qmk_dlg_xgrid_column_properties::ApplyForm() {
  const Translate t = Translator();
  C_Varnex_OCRAreaInfo& a = *area_info;
  a.charset = field_ocr::CharacterSetOfText(charset_->edit()->text(), t);
  a.davezar = field_ocr::KindCodeOrAnyText(kind_->currentText(), a.davezar, t);
  a.searchmask = searchmask_->edit()->text();
  a.regexp = regexp_->edit()->text();
  a.captureline = captureline_->currentText();
  a.dateformat = dateformat_->currentText();
  a.decimalseparator = decimalseparator_->currentText();
  a.removestring = removestring_->text();
  // A negative index, such as -1, is stored as 0.
  a.negativeformat = std::max(0, negativeformat_->currentIndex());
  a.allowspaces = allowspaces_->isChecked() ? "true" : "false";
  a.allowcr = allowcr_->isChecked() ? "true" : "false";
  // The mark settings are copied only for the mark engine; with another engine the record keeps
  // those it had.
  if (a.engine != "MarkDetection") return;
  a.checkmethod = check_method_->currentText();
  a.triggerlevel = trigger_level_->text();
  a.checktrue = check_true_->text();
  a.checkfalse = check_false_->text();
}

// Needs the page's words, a record and an index inside the crop count; otherwise the views and the
// result row stay as they were.
void qmk_dlg_xgrid_column_properties::ReadCurrentCrop() {
  if (!page_hocr || !area_info || crop_index >= CropCount()) return;
  // The fitted crop is taken when Adjusted() holds and its list reaches this index, otherwise the
  // cell as drawn. File and place come from matching lists, so page_rect describes the image that
  // is read.
  const bool adjusted = Adjusted() && crop_index < adjusted_crop_files.size();
  const std::string crop = adjusted ? adjusted_crop_files[crop_index] : crop_files[crop_index];
  const std::vector<cv::Rect>& places = adjusted ? adjusted_crop_places : crop_places;
  // The treated image has the same path at each reading of a crop, so both views are emptied first
  // and crop_after_ is filled once processing has ended.
  crop_before_->SetImage("");
  crop_after_->SetImage("");
  crop_before_->SetImage(crop);
  C_Varnex_OCRResultInfo result;
  result.page_hocr = page_hocr;
  // With fewer places than crops, page_rect keeps its initial value.
  if (crop_index < places.size()) result.page_rect = places[crop_index];
  qmk_app* app = qmk_app::instance();
  if (app) varn_field_proc(app->client()).ProcessFile(crop, crop + ".p.bmp", area_info, &result);
  crop_after_->SetImage(crop + ".p.bmp");
  ShowReading(result.confidence, result.value, result.raw_text, result.engine);
}

// The engine shown is the one that read: a column that names an engine not installed here is
// read by Tesseract and shown in its row.
void qmk_dlg_xgrid_column_properties::ShowReading(int confidence, const std::string& value, const std::string& raw,
                                                  const std::string& engine) {
  const std::string conf = std::to_string(confidence);
  const std::string style = field_ocr::ConfidenceStyle(conf);
  // ShortValue gets the plain text, and escaping comes before the tags are added: the cell is set
  // as XHTML, where an angle bracket in the value would otherwise be taken as a tag.
  const std::string shown = "<strong>" + HtmlEscaped(field_ocr::ShortValue(value)) + "</strong>";
  const std::string description = varn_ocrengine_description(engine.empty() ? area_info->engine : engine);
  varn_ocr_form::SetResultCell(result_, 0, conf, webui::TextFormat::Plain);
  // The tooltip gets the whole value, while column 1 shows what ShortValue returns.
  result_->elementAt(1, 0)->setToolTip(value);
  varn_ocr_form::SetResultCell(result_, 1, shown, webui::TextFormat::XHTML);
  varn_ocr_form::SetResultCell(result_, 2, raw, webui::TextFormat::Plain);
  varn_ocr_form::SetResultCell(result_, 3, description, webui::TextFormat::Plain);
  varn_ocr_form::SetResultStyle(result_->rowAt(1), style);
  // The engine's row is looked up by its description, so this must be the text
  // varn_ocrengine_description gives.
  engines_->ShowReading(field_ocr::EngineRowOfDescription(description), style, conf, shown, raw);
}
