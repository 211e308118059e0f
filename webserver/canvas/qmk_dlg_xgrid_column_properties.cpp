/*
 * Lets a user tune the OCR settings of one grid column while trying them on sample crops. The crop
 * lists must be filled before ShowDialog, as PrepareCrops does, and area_info must be set, or the
 * dialog does not open. One page holds the data or check form with the result table, the other the
 * crop views, treatment toolbar and engines. Toolbar and engine choices are written to area_info
 * at once and refresh the results, while form edits refresh only when automatic refresh is ticked.
 * Activation then brings the widgets back in line with area_info.
 */
#include "qmk_dlg_xgrid_column_properties.h"

#include "qmk_imagew_canvas.h"
#include "varn_img_view.h"
#include "varn_ocr_widgets.h"

#include <webserver/dialogs/qmk_loc_current.h>
#include <webserver/session/qmk_app.h>

#include <common/GuidString.h>
#include <core/client/C_LinkedModule.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <core/xls/varn_linkmodule_action.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WHBoxLayout.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WTable.h>
#include <webui/WTemplate.h>

#include <cstdio>
#include <filesystem>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";

using varn_ocr_form::AddFooterButton;
using varn_ocr_form::BindHelpLine;
using varn_ocr_form::NewChoice;
using varn_ocr_form::NewLine;

// The places of the module's reply: a line per crop, "x,y,w,h;x,y,w,h" (as drawn; fitted).
void ReadPlaces(const std::string& reply, size_t count, std::vector<cv::Rect>& plain, std::vector<cv::Rect>& fitted) {
  // Both lists get one empty rectangle per crop up front, so they can be indexed like the crop
  // files even when the reply is short.
  plain.assign(count, cv::Rect());
  fitted.assign(count, cv::Rect());
  size_t at = 0;
  // With count 3 and the 19-character reply "1,2,30,40;3,4,20,25", crop 0 gets both rectangles,
  // `at` becomes 20 and the loop stops, leaving crops 1 and 2 empty. The test against the size
  // also keeps substr from throwing on a start past the end.
  for (size_t crop = 0; crop < count && at <= reply.size(); ++crop) {
    size_t end = reply.find('\n', at);
    if (end == std::string::npos) end = reply.size();
    cv::Rect& a = plain[crop];
    cv::Rect& b = fitted[crop];
    // Parsing stops at the first part that does not fit, and the numbers not reached stay zero; an
    // empty line thus gives two empty rectangles.
    std::sscanf(reply.substr(at, end - at).c_str(), "%d,%d,%d,%d;%d,%d,%d,%d", &a.x, &a.y, &a.width, &a.height, &b.x,
                &b.y, &b.width, &b.height);
    at = end + 1;
  }
}

}  // namespace

qmk_dlg_xgrid_column_properties::qmk_dlg_xgrid_column_properties(const std::string& window_title)
    : webui::WDialog(window_title) {
  setObjectName("column_properties");
}

// The error_code overload keeps a failed removal from throwing out of the destructor; the error is
// ignored. An empty path means no folder was ever chosen, so there is nothing to remove.
qmk_dlg_xgrid_column_properties::~qmk_dlg_xgrid_column_properties() {
  std::error_code error;
  if (!scratch_.empty()) std::filesystem::remove_all(scratch_, error);
}

std::string qmk_dlg_xgrid_column_properties::tr(const std::string& text) const { return qmk_loc_current(text); }

// Captures nothing, so the forms and toolbar can hold copies without depending on this object.
Translate qmk_dlg_xgrid_column_properties::Translator() const {
  return [](const std::string& text) { return qmk_loc_current(text); };
}

// Asks the module for sample crops of one column on a page and resets the dialog to the first of
// them. The module receives the scratch folder as an argument and answers with two file lists and
// the text that ReadPlaces parses. The members are replaced only after the action succeeds, so a
// refused request leaves the earlier crops in place.
bool qmk_dlg_xgrid_column_properties::PrepareCrops(C_LinkedModule* module, const std::string& table_id,
                                                   const std::string& column_id, int page) {
  qmk_app* app = qmk_app::instance();
  if (!module || !app) return false;
  std::error_code error;
  // The folder is named once per dialog and reused by later calls; the fresh GUID keeps dialogs
  // open at the same time apart.
  if (scratch_.empty()) {
    scratch_ =
        (std::filesystem::path(app->client().folders().temp_folder) / ("xgrid_crops_" + NewGuidString())).string();
    std::filesystem::create_directories(scratch_, error);
    if (error) return false;
  }
  varn_linkmodule_action action;
  action.code = "xgrid_column_adv_OCR_prepare_crops";
  action.object_id = table_id;
  action.argument1 = column_id;
  action.argument2 = scratch_;
  action.page = page;
  // A successful action without any crop counts as failure, because there would be nothing to
  // show.
  if (!qmk_imagew_canvas::SendAction(module, action) || action.reply_items.empty()) return false;
  crop_files = action.reply_items;
  adjusted_crop_files = action.reply_items2;
  ReadPlaces(action.reply, crop_files.size(), crop_places, adjusted_crop_places);
  // The new list may be shorter than the old one, so the earlier index cannot be kept.
  crop_index = 0;
  return true;
}

// The setting is text and only exactly "true" counts; a missing area_info gives false.
bool qmk_dlg_xgrid_column_properties::Adjusted() const { return area_info && area_info->adjust_to_text == "true"; }

// Both lists are stepped together: the index stays within the shorter one.
size_t qmk_dlg_xgrid_column_properties::CropCount() const {
  // An empty adjusted list does not limit the count: 5 plain and 0 adjusted crops give 5, while 5
  // and 3 give 3.
  return adjusted_crop_files.empty() ? crop_files.size() : std::min(crop_files.size(), adjusted_crop_files.size());
}

// Returns 1 when the dialog is accepted, and 0 when it is dismissed or could not open for lack of
// settings or crops.
int qmk_dlg_xgrid_column_properties::ShowDialog() {
  CNFLogAv log(kTraceModule, "qmk_dlg_xgrid_column_properties::ShowDialog");
  if (!area_info || CropCount() == 0) return 0;
  contents()->addStyleClass("p-0");
  setWidth(webui::WLength(740));

  // The pages come first because their builders create the widgets that the button handlers and
  // Activation use.
  std::vector<std::pair<std::string, std::unique_ptr<webui::WWidget>>> pages;
  pages.emplace_back(tr("Captura datos"), BuildCapturePage());
  pages.emplace_back(tr("Motor OCR"), BuildEnginePage());
  varn_ocr_form::AddPillPages(contents(), "column_properties_menu", std::move(pages), 0);

  AddFooterButton(footer(), tr("Anterior"), "media_rewind.png", "column_previous")->clicked().connect([this] {
    StepCrop(-1);
  });
  AddFooterButton(footer(), tr("Siguiente"), "media_fast_forward.png", "column_next")->clicked().connect([this] {
    StepCrop(1);
  });
  AddFooterButton(footer(), tr("Ayuda"), "question.png", "column_help");
  AddFooterButton(footer(), tr("Refrescar"), "refresh.png", "column_refresh")->clicked().connect([this] {
    handle_refresh_results();
  });
  AddFooterButton(footer(), tr("Cerrar"), "check.png", "column_close")->clicked().connect([this] { handleOk(); });
  contents()->enterPressed().connect([this] { handleOk(); });

  ReadCurrentCrop();
  Activation();
  return exec() == webui::DialogCode::Accepted ? 1 : 0;
}

// Both forms are always built and share the page; Activation shows one and hides the other, so
// changing the engine needs no rebuild.
std::unique_ptr<webui::WContainerWidget> qmk_dlg_xgrid_column_properties::BuildCapturePage() {
  auto page = std::make_unique<webui::WContainerWidget>();
  page->resize(webui::WLength(400), webui::WLength(440));
  page->setObjectName("column_page_capture");
  data_form_ = page->addWidget(BuildDataForm());
  check_form_ = page->addWidget(BuildCheckForm());
  check_form_->hide();
  result_ = page->addWidget(varn_ocr_form::NewResultTable(Translator(), "column_result"));
  return page;
}

// The template owns the bound widgets and the members are plain pointers to them. Initial values
// come from area_info, except the space and line-break boxes, which Activation sets.
std::unique_ptr<webui::WTemplate> qmk_dlg_xgrid_column_properties::BuildDataForm() {
  const Translate t = Translator();
  const C_Varnex_OCRAreaInfo& a = *area_info;
  auto form = varn_ocr_form::NewForm(varn_ocr_form::DataRows(false), t);
  charset_ = BindHelpLine(
      form.get(), "Charset",
      std::make_unique<varn_ocr_helpline>(field_ocr::CharacterSetText(a.charset, t), field_ocr::CharacterSetItems(t)),
      "", "column_");
  kind_ = form->bindWidget("Davezar",
                           NewChoice(field_ocr::KindItems(t), field_ocr::KindLabel(a.davezar, t), "column_Davezar"));
  searchmask_ =
      BindHelpLine(form.get(), "searchmask", std::make_unique<varn_ocr_helpline>(a.searchmask, field_ocr::MaskItems()),
                   tr("Buscar una máscara"), "column_");
  regexp_ = BindHelpLine(
      form.get(), "regexp",
      std::make_unique<varn_ocr_helpline>(a.regexp, field_ocr::ExpressionExamples(), &field_ocr::ExpressionOfExample),
      tr("Buscar expresión regular"), "column_");
  captureline_ = form->bindWidget("captureline", NewChoice({"all", "first", "last", "intermedian", "2", "3", "4", "5"},
                                                           a.captureline, "column_captureline"));
  removestring_ = form->bindWidget(
      "removestring", NewLine(a.removestring, "column_removestring", tr("Eliminar cadenas ej: €|EUR|$|...")));
  dateformat_ = form->bindWidget(
      "dateformat", NewChoice({"system", "dd/MM/yyyy", "MM/dd/yyyy", "yyyy/MM/dd", "Buddhist calendar"}, a.dateformat,
                              "column_dateformat"));
  decimalseparator_ = form->bindWidget(
      "decimalseparator", NewChoice({"auto", "system", ",", "."}, a.decimalseparator, "column_decimalseparator"));
  negativeformat_ =
      form->bindWidget("negativeformat", NewChoice(field_ocr::NegativeFormatItems(t), "", "column_negativeformat"));
  // The negative format is stored as an index rather than as text, so the choice is created
  // without a value and selected by position here.
  negativeformat_->setCurrentIndex(a.negativeformat);
  allowspaces_ = form->bindWidget("allowspaces", std::make_unique<webui::WCheckBox>(tr("Permitir espacios")));
  allowcr_ = form->bindWidget("allowcr", std::make_unique<webui::WCheckBox>(tr("Permitir retornos de carro")));
  autorefresh_ = form->bindWidget("applychanges", std::make_unique<webui::WCheckBox>(tr("Refrescar automáticamente")));
  allowspaces_->setObjectName("column_allowspaces");
  allowcr_->setObjectName("column_allowcr");
  autorefresh_->setObjectName("column_autorefresh");
  // The tick comes from the remembered choice, not from the column's settings, and
  // handle_autorefresh_changed saves it again.
  autorefresh_->setChecked(varn_ocr_form::AutoRefreshChosen());

  // ConnectChange recognises check boxes, combos and line edits, so a control of another kind
  // added here would get no handler.
  for (webui::WWidget* control :
       std::initializer_list<webui::WWidget*>{charset_->edit(), kind_, captureline_, removestring_, dateformat_,
                                              decimalseparator_, negativeformat_, allowspaces_, allowcr_})
    ConnectChange(control);
  // Picking an entry from a help line's list has its own signal. Pending events are processed
  // before the refresh, so that queued changes are handled first.
  for (varn_ocr_helpline* line : {charset_, searchmask_, regexp_})
    line->chosen().connect([this] {
      if (qmk_app* session = qmk_app::instance()) session->processEvents();
      RefreshWhenAutomatic();
    });
  autorefresh_->changed().connect([this] { handle_autorefresh_changed(); });
  return form;
}

std::unique_ptr<webui::WTemplate> qmk_dlg_xgrid_column_properties::BuildCheckForm() {
  const C_Varnex_OCRAreaInfo& a = *area_info;
  auto form = varn_ocr_form::NewForm(varn_ocr_form::CheckRows(), Translator());
  check_method_ = form->bindWidget(
      "CheckMethod", NewChoice({"Threshold Level", "Entities count Level"}, a.checkmethod, "column_CheckMethod"));
  trigger_level_ = form->bindWidget("TriggerLevel", NewLine(a.triggerlevel, "column_TriggerLevel"));
  check_true_ = form->bindWidget("CheckTrue", NewLine(a.checktrue, "column_CheckTrue"));
  check_false_ = form->bindWidget("CheckFalse", NewLine(a.checkfalse, "column_CheckFalse"));
  return form;
}

std::unique_ptr<webui::WContainerWidget> qmk_dlg_xgrid_column_properties::BuildEnginePage() {
  auto page = std::make_unique<webui::WContainerWidget>();
  page->resize(webui::WLength(400), webui::WLength(400));
  page->addStyleClass("m-0");
  page->setObjectName("column_page_engine");
  auto* crops = page->addNew<webui::WContainerWidget>();
  auto* row = crops->setLayout(std::make_unique<webui::WHBoxLayout>());
  crop_before_ = row->addWidget(varn_ocr_form::NewCropView("column_crop_before"), 0);
  crop_after_ = row->addWidget(varn_ocr_form::NewCropView("column_crop_after"), 0);
  treatment_ = page->addNew<varn_ocr_treatment_toolbar>(Translator());
  // The toolbar reports a property name with its value, while the engines table reports just an
  // engine; passing the latter as "ocrengine" lets one method handle both.
  treatment_->changed().connect(
      [this](const std::string& property, const std::string& value) { ChooseTreatment(property, value); });
  engines_ = page->addNew<varn_ocr_engines_table>(true);
  engines_->setObjectName("column_engines");
  engines_->engineChosen().connect([this](const std::string& engine) { ChooseTreatment("ocrengine", engine); });
  return page;
}

// The widget's real type selects the signal. A combo's activated signal brings an index that the
// refresh does not need, hence the small wrapper.
void qmk_dlg_xgrid_column_properties::ConnectChange(webui::WWidget* widget) {
  auto refresh = [this] { RefreshWhenAutomatic(); };
  if (auto* box = dynamic_cast<webui::WCheckBox*>(widget))
    box->changed().connect(refresh);
  else if (auto* choice = dynamic_cast<webui::WComboBox*>(widget))
    choice->activated().connect([refresh](int) { refresh(); });
  else if (auto* line = dynamic_cast<webui::WLineEdit*>(widget))
    line->changed().connect(refresh);
}

// Reads the box created by BuildDataForm, so that form must exist before any handler can call
// this.
void qmk_dlg_xgrid_column_properties::RefreshWhenAutomatic() {
  if (autorefresh_->isChecked()) handle_refresh_results();
}

void qmk_dlg_xgrid_column_properties::handle_autorefresh_changed() {
  CNFLogAv log(kTraceModule, "qmk_dlg_xgrid_column_properties::handle_autorefresh_changed");
  varn_ocr_form::SaveAutoRefresh(autorefresh_->isChecked());
}

// The treatment toolbar and the engines table name the settings as a zone's properties do.
void qmk_dlg_xgrid_column_properties::ChooseTreatment(const std::string& property, const std::string& value) {
  CNFLogAv log(kTraceModule, "qmk_dlg_xgrid_column_properties::handle_" + property);
  C_Varnex_OCRAreaInfo& a = *area_info;
  // Maps each property name to the setting it changes: "dilate" with "2" sets dilate_level to "2".
  // A name missing from the table changes nothing, though the refresh below still runs.
  const std::pair<const char*, std::string*> fields[] = {{"adjusttotext", &a.adjust_to_text},
                                                         {"backgroundmode", &a.threshold_mode},
                                                         {"backgroundfilter", &a.noise_treatment},
                                                         {"dilate", &a.dilate_level},
                                                         {"erode", &a.erode_level},
                                                         {"ocrengine", &a.engine}};
  for (const auto& [name, field] : fields)
    if (property == name) *field = value;
  // Runs whether or not automatic refresh is ticked. Activation follows because a new engine may
  // call for the other form.
  handle_refresh_results();
  Activation();
}

void qmk_dlg_xgrid_column_properties::StepCrop(int offset) {
  // The signed type matters: stepping back from crop 0 gives -1, which is rejected, where unsigned
  // arithmetic would wrap to a huge index. With 3 crops, a step forward from index 2 gives 3 and
  // is rejected too, so browsing stops at both ends.
  const long next = static_cast<long>(crop_index) + offset;
  if (next < 0 || next >= static_cast<long>(CropCount())) return;
  crop_index = static_cast<unsigned>(next);
  handle_refresh_results();
  Activation();
}

void qmk_dlg_xgrid_column_properties::Activation() {
  if (!area_info) return;
  const C_Varnex_OCRAreaInfo& a = *area_info;
  // Mark detection uses the check form with its levels and true/false texts; other engines use the
  // data form.
  const bool mark = a.engine == "MarkDetection";
  data_form_->setHidden(mark);
  check_form_->setHidden(!mark);
  // The names must match those in ChooseTreatment, which receives them back when a button is
  // pressed.
  treatment_->SetState({{"adjusttotext", a.adjust_to_text},
                        {"backgroundmode", a.threshold_mode},
                        {"backgroundfilter", a.noise_treatment},
                        {"dilate", a.dilate_level},
                        {"erode", a.erode_level}});
  // Checked as the reader applies them: only "false" keeps spaces and line breaks out.
  allowspaces_->setChecked(a.allowspaces != "false");
  // A record whose value is still empty therefore shows the box ticked.
  allowcr_->setChecked(a.allowcr != "false");
}

// Queued field changes are processed before accept, so their handlers run while the dialog is
// still open.
void qmk_dlg_xgrid_column_properties::handleOk() {
  CNFLogAv log(kTraceModule, "qmk_dlg_xgrid_column_properties::handleOk");
  if (qmk_app* app = qmk_app::instance()) app->processEvents();
  accept();
}
