// The OCR engine page: the crops before and after treatment, the treatment toolbar and the
// engines table; every choice is stored and read again at once.

#include <webserver/canvas/varn_ocr_widgets.h>
#include "qmk_dlg_field_properties.h"

#include <webserver/canvas/varn_img_view.h>

#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Shared_Type_DataField.h>
#include <core/log/CNFLogAv.h>
#include <webui/WContainerWidget.h>
#include <webui/WHBoxLayout.h>

// Builds the page that shows a zone before and after treatment and lets the user change how it is
// read. The treatment toolbar and the engines table both report to ChooseTreatment, which stores
// the choice, has the zone read again and updates the widgets. The crop views, toolbar and table
// are kept as members because the later refreshes write into them, so this must run before any of
// those.
std::unique_ptr<webui::WContainerWidget> qmk_dlg_field_properties::BuildEnginePage() {
  auto page = std::make_unique<webui::WContainerWidget>();
  page->resize(webui::WLength(400), webui::WLength(400));
  page->addStyleClass("m-0");
  page->setObjectName("field_page_engine");
  auto* crops = page->addNew<webui::WContainerWidget>();
  auto* row = crops->setLayout(std::make_unique<webui::WHBoxLayout>());
  crop_before_ = row->addWidget(varn_ocr_form::NewCropView("field_crop_before"), 0);
  crop_after_ = row->addWidget(varn_ocr_form::NewCropView("field_crop_after"), 0);
  const std::string bitmap = document->get_ZoneBitmap(datafield->datafield);
  ShowCrops(bitmap + ".src.bmp", bitmap);

  treatment_ = page->addNew<varn_ocr_treatment_toolbar>(Translator());
  treatment_->setObjectName("field_treatment");
  treatment_->changed().connect(
      [this](const std::string& property, const std::string& value) { ChooseTreatment(property, value); });
  engines_ = page->addNew<varn_ocr_engines_table>();
  engines_->setObjectName("field_engines");
  engines_->engineChosen().connect([this](const std::string& engine) { ChooseTreatment("ocrengine", engine); });
  return page;
}

// The toolbar sends its own property name, while the engines table always comes here with
// "ocrengine". The property is stored first, so the new reading already uses it.
void qmk_dlg_field_properties::ChooseTreatment(const std::string& property, const std::string& value) {
  CNFLogAv log("varn_qmv.exe", "qmk_dlg_field_properties::handle_" + property);
  SetProperty(property, value);
  handle_refresh_results();
  Activation();
}

void qmk_dlg_field_properties::ShowCrops(const std::string& before, const std::string& after) {
  crop_before_->SetImage(before);
  crop_after_->SetImage(after);
  // An empty name blanks both views, as a refresh does while it reads, and there is then nothing
  // to fit to the width.
  if (before.empty()) return;
  crop_before_->ZoomWidth();
  crop_after_->ZoomWidth();
}
