// Reading the zone again with the page's values, and showing the field's state and its last
// reading.

#include <webserver/canvas/varn_ocr_widgets.h>
#include "qmk_dlg_field_properties.h"

#include <webserver/session/qmk_app.h>

#include <common/HtmlEscape.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/log/CNFLogAv.h>
#include <core/ocr/varn_zone_reader.h>
#include <webui/WCheckBox.h>
#include <webui/WTable.h>
#include <webui/WTableRow.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>

namespace {

// Reads the zone again with the values now on the page and shows the outcome. A refresh first
// applies the widgets, reads and validates the field, saves the document type, and then brings the
// widgets and the result row up to date through Activation. Activation also runs without a new
// reading, since it only shows the stored properties and the values the document already holds.
constexpr const char* kMarkEngine = "MarkDetection";

}  // namespace

void qmk_dlg_field_properties::handle_refresh_results() {
  CNFLogAv log("varn_qmv.exe", "qmk_dlg_field_properties::handle_refresh_results");
  const varn_ocr_form::ReadingProgress progress;
  // The widgets' values must be applied before the reading, or the zone would be read with the
  // earlier settings.
  ApplyCaptureWidgets();
  const std::string bitmap = document->get_ZoneBitmap(datafield->datafield);
  // Both views stay blank until the reading is over, then get the same two file names again.
  ShowCrops("", "");
  doctype->ReadOCRFields(document, datafield->datafield, batch);
  // Validation follows the reading because it has to judge the new value.
  batch->Validate_Item(document, datafield->datafield, 0, 0, 0);
  doctype->SetEdited();
  doctype->Save(*batch->GetJob());
  Activation();
  ShowCrops(bitmap + ".src.bmp", bitmap);
}

void qmk_dlg_field_properties::Activation() {
  CNFLogAv log("varn_qmv.exe", "qmk_dlg_field_properties::Activation");
  if (!datafield) return;
  // Mark detection has its own form, so exactly one of the two forms is visible.
  const bool mark = datafield->OcrEngine() == kMarkEngine;
  data_form_->setHidden(mark);
  check_form_->setHidden(!mark);
  treatment_->SetState(datafield->properties);
  // Checked as the reader applies them: only "false" keeps spaces and line breaks out.
  allowspaces_->setChecked(Property("allowspaces") != "false");
  allowcr_->setChecked(Property("allowcr") != "false");
  disableocr_->setChecked(!datafield->IsOcrEnabled());
  // Taken after the check boxes are set, so it records what the page now shows.
  shown_values_ = CaptureWidgetValues();
  ShowReading();
}

// Fills the result row and the engine's line from the values the document keeps under the field's
// name and its FIELD_OCR_ names.
void qmk_dlg_field_properties::ShowReading() {
  const std::string& name = datafield->datafield;
  const std::string value = document->get_FieldValue(name);
  const std::string engine = document->get_FieldValue("FIELD_OCR_ENGINE_" + name);
  const std::string raw = document->get_FieldValue("FIELD_OCR_VALUE_" + name);
  const std::string confidence = document->get_FieldValue("FIELD_OCR_CONF_" + name);
  const std::string style = field_ocr::ConfidenceStyle(confidence);
  std::string row_style = style;
  // The text goes out as XHTML, so the value is escaped before the tags are put around it.
  std::string shown = "<strong>" + HtmlEscaped(field_ocr::ShortValue(value)) + "</strong>";
  webui::WTableCell* conf = result_->elementAt(1, 0);
  if (datafield->IsOcrEnabled()) {
    varn_ocr_form::SetResultCell(result_, 0, confidence, webui::TextFormat::Plain);
    conf->setToolTip(value);
    varn_ocr_form::SetResultCell(result_, 1, shown, webui::TextFormat::XHTML);
    varn_ocr_form::SetResultCell(result_, 2, raw, webui::TextFormat::Plain);
    varn_ocr_form::SetResultCell(result_, 3, varn_ocrengine_description(engine), webui::TextFormat::Plain);
  } else {
    const std::string off = "<strong>" + HtmlEscaped(tr("OCR Desactivado!")) + "</strong>";
    varn_ocr_form::SetResultCell(result_, 0, "", webui::TextFormat::Plain);
    conf->setToolTip(off, webui::TextFormat::XHTML);
    varn_ocr_form::SetResultCell(result_, 1, "", webui::TextFormat::Plain);
    varn_ocr_form::SetResultCell(result_, 2, "", webui::TextFormat::Plain);
    varn_ocr_form::SetResultCell(result_, 3, off, webui::TextFormat::XHTML);
    // With OCR off the row is marked "danger" whatever the confidence, while the engines table
    // still gets the confidence's own style and the full value without bold.
    row_style = "danger";
    shown = HtmlEscaped(value);
  }
  varn_ocr_form::SetResultStyle(result_->rowAt(1), row_style);
  engines_->ShowReading(field_ocr::EngineRowOfDescription(varn_ocrengine_description(engine)), style, confidence, shown,
                        raw);
}
