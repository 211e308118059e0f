/*
 * Builds the PDF import dialog, fills its controls from layered settings and turns the confirmed
 * controls into result fields and stored user choices. Two readers, one over the user's parameters
 * and one over the job's, are handed to qmk_read_pdf_option() and qmk_read_pdf_mode(), which take
 * the first non-empty level and know nothing of the dialog. The mode lives in three radio buttons
 * that SelectMode() keeps exclusive, and it decides whether the conversion controls are enabled.
 * ShowDialog() has to run first, as it creates the widgets that handleOk() reads.
 */
#include "qmk_dlg_pdf_extract_options.h"

#include "qmk_pages_template.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/job/qmk_job.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WRadioButton.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>

#include <cstdlib>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";

// The levels of each setting, in the order of the check boxes after resolution and colour.
const qmk_pdf_option_keys kResolution = {"/job_force_pdf_import_opts/resolution", "300", nullptr,
                                         "ExtractPdfOptions/Resolution",          "300", nullptr,
                                         "job_force_pdf_import_opts/resolution",  "300", nullptr};
// The first two fallbacks are empty so that an unset level falls through to the next one. The last
// is "Color", which is an entry of the colour box, so a job with nothing set still ends on a valid
// selection.
const qmk_pdf_option_keys kColor = {"/job_force_pdf_import_opts/color", "",      nullptr,
                                    "ExtractPdfOptions/ColorIndex",     "",      nullptr,
                                    "job_force_pdf_import_opts/color",  "Color", nullptr};
const qmk_pdf_option_keys kPages = {"/job_force_pdf_import_opts/pages", "",   nullptr,
                                    "ExtractPdfOptions/pages",          "",   nullptr,
                                    "job_force_pdf_import_opts/pages",  "1-", nullptr};

// One check box. Its label is translated, its name is both the placeholder in the form template
// and the ending of the object name, and deleted_key is the older job parameter that handleOk()
// removes.
struct BoxSetting {
  const char* label;
  const char* name;
  qmk_pdf_option_keys keys;
  const char* deleted_key;
};
// The order is tied to the results array in handleOk(): entry 0 fills extract_text, entry 4
// keep_document. A new or moved entry needs the same change there, in the size of boxes_ and in
// the loops up to 5, and its name needs a placeholder in the form template.
const BoxSetting kBoxes[5] = {
    {"Extraer texto",
     "ExtractText",
     {"/job_force_pdf_import_opts/extract_text", "", nullptr, "ExtractPdfOptions/ExtractText", "", nullptr,
      "job_force_pdf_import_opts/extract_text", "1", nullptr},
     "ExtractPdfOptions/ExtractText"},
    {"Omitir texto en pdf imagen",
     "ExtractText_omitimages",
     {"/job_force_pdf_import_opts/extract_text_omit_images", "", nullptr, "ExtractPdfOptions/ExtractTextOmitImages", "",
      nullptr, "job_force_pdf_import_opts/extract_text_omit_images", "1", nullptr},
     "ExtractPdfOptions/ExtractTextOmitImages"},
    {"Detectar orientación",
     "OrientateAuto",
     {"/job_force_pdf_import_opts/orientate_auto", "", nullptr, "ExtractPdfOptions/OrientateAuto", "", nullptr,
      "job_force_pdf_import_opts/orientate_auto", "0", nullptr},
     "ExtractPdfOptions/OrientateAuto"},
    {"Guardar página original del pdf",
     "SaveOriginalPDF_Page",
     {"/job_force_pdf_import_opts/save_original_pdf_page", "", "/job_force_pdf_import_opts/save_original_pdf",
      "ExtractPdfOptions/SaveOriginalPDF_Page", "", "ExtractPdfOptions/SaveOriginalPDF",
      "job_force_pdf_import_opts/save_original_pdf_page", "0", "job_force_pdf_import_opts/save_original_pdf"},
     "ExtractPdfOptions/SaveOriginalPDF_Page"},
    {"Guardar el pdf original",
     "SaveOriginalPDF_Document",
     {"/job_force_pdf_import_opts/save_original_pdf_document", "", nullptr,
      "ExtractPdfOptions/SaveOriginalPDF_Document", "", nullptr, "job_force_pdf_import_opts/save_original_pdf_document",
      "0", nullptr},
     "ExtractPdfOptions/SaveOriginalPDF_Document"},
};

// Only an empty text counts as unset, so a stored "0" is a value and ends the search. The second
// key is tried with the same fallback, and only where the level has one.
std::string ReadLevel(const qmk_param_reader& read, const char* key, const char* fallback, const char* second) {
  std::string value = read(key, fallback);
  if (value.empty() && second) value = read(second, fallback);
  return value;
}

int ModeOfText(const std::string& text) { return text == "extract_auto" ? 2 : text == "cv_to_img" ? 0 : 1; }

}  // namespace

// A level is asked only when the one before gave an empty text. With an empty user value, an empty
// older value and a forced "0" the result is "0"; with a user value of "1" the job is not read at
// all.
std::string qmk_read_pdf_option(const qmk_pdf_option_keys& keys, const qmk_param_reader& user,
                                const qmk_param_reader& job) {
  std::string value = ReadLevel(user, keys.user_suffix, keys.user_default, keys.user_suffix_2);
  if (value.empty()) value = ReadLevel(job, keys.job_key, keys.job_default, keys.job_key_2);
  if (value.empty()) value = ReadLevel(job, keys.forced_key, keys.forced_default, keys.forced_key_2);
  return value;
}

int qmk_read_pdf_mode(const qmk_param_reader& user, const qmk_param_reader& job) {
  const std::string text = user("/job_force_pdf_import_opts/extract_mode", "extract_auto");
  if (!text.empty()) return ModeOfText(text);
  const std::string number = job("ExtractPdfOptions/ExtractImages", "2");
  if (!number.empty()) {
    const int value = std::atoi(number.c_str());
    // atoi() yields 0 for text that is no number, so such a value means converting to image, as
    // does a number other than 1 and 2: "3" gives 0.
    return value == 1 ? 1 : value == 2 ? 2 : 0;
  }
  return ModeOfText(job("job_force_pdf_import_opts/extract_mode", "extract_auto"));
}

qmk_dlg_pdf_extract_options::qmk_dlg_pdf_extract_options(qmk_app& app, const std::string& title,
                                                         const std::string& job_id, const std::string& /*file_name*/,
                                                         int files)
    : webui::WDialog(title), app_(app), job_id_(job_id), files_(files) {
  setObjectName("qmk_pdf_dialog");
}

// Creates and loads the widgets, then waits in exec(). The result fields change only in
// handleOk(), so after a cancel they still hold what they held before.
int qmk_dlg_pdf_extract_options::ShowDialog() {
  CNFLogAv log(kTraceModule, "qmk_dlg_pdf_extract_options::ShowDialog");
  resize(webui::WLength(640), webui::WLength());
  // Without a user this returns the fallback, so a setting whose user fallback is empty is then
  // decided by the job's levels.
  const qmk_param_reader user = [this](const std::string& suffix, const std::string& fallback) {
    std::string value;
    if (app_.has_user()) app_.user().get_param(UserKey(suffix), value, fallback);
    return app_.has_user() ? value : fallback;
  };
  const qmk_param_reader job = [this](const std::string& key, const std::string& fallback) {
    std::string value;
    qmk_job::get_param(app_.client(), job_id_, key, value, fallback, 0);
    return value;
  };
  // The array holds the addresses of the member pointers, so the loop can create each button and
  // store it in its member. radio_names is indexed alongside and must keep the same order.
  const std::pair<webui::WRadioButton**, const char*> radios[] = {
      {&auto_button_, "Detectar automáticamente"},
      {&extract_button_, "Extraer imagenes del PDF (PDF digitalizados)"},
      {&convert_button_, "Convertir a imagen"}};
  const char* radio_names[] = {"qmk_pdf_auto", "qmk_pdf_extract", "qmk_pdf_convert"};
  int index = 0;
  for (const auto& [button, text] : radios) {
    *button = contents()->addNew<webui::WRadioButton>(qmk_loc(app_, text));
    (*button)->setInline(false);
    (*button)->setObjectName(radio_names[index++]);
  }
  conversion_ = contents()->addNew<webui::WContainerWidget>();
  auto* conversion = conversion_->addNew<webui::WTemplate>(
      "<p class=\"bg-info\"><b>${convert_to_image_opt}</b></p>"
      "<div class=\"form-group\">${label_resolution} ${resolution}</div>"
      "<div class=\"form-group\">${label_color} ${color}</div>");
  conversion->bindNew<webui::WText>("convert_to_image_opt", qmk_loc(app_, "Opciones de conversión a imagen"));
  conversion->bindNew<webui::WText>("label_resolution", qmk_loc(app_, "Resolución"));
  resolution_box_ = conversion->bindNew<webui::WComboBox>("resolution");
  resolution_box_->setObjectName("qmk_pdf_resolution");
  for (const char* item : {"96", "120", "150", "200", "300", "400", "600"}) resolution_box_->addItem(item);
  conversion->bindNew<webui::WText>("label_color", qmk_loc(app_, "Tipo"));
  color_box_ = conversion->bindNew<webui::WComboBox>("color");
  color_box_->setObjectName("qmk_pdf_color");
  // Unlike the labels, the entries are not translated: the entry text itself is what handleOk()
  // stores and what findText() looks up the next time.
  color_box_->addItem("Color");
  color_box_->addItem("Black & White");

  auto* others = contents()->addNew<webui::WContainerWidget>();
  // The placeholders must match the names in kBoxes, since bindNew() puts each box in its place by
  // that name.
  auto* form = others->addNew<webui::WTemplate>(
      "<p class=\"bg-info\"><b>${other_options}</b></p>"
      "<div class=\"form-group\">${ExtractText} ${ExtractText_omitimages}</div>"
      "<div class=\"form-group\">${OrientateAuto} ${SaveOriginalPDF_Page} ${SaveOriginalPDF_Document}</div>");
  form->bindNew<webui::WText>("other_options", qmk_loc(app_, "Otras opciones"));
  for (int i = 0; i < 5; ++i) {
    boxes_[i] = form->bindNew<webui::WCheckBox>(kBoxes[i].name, qmk_loc(app_, kBoxes[i].label));
    boxes_[i]->setObjectName(std::string("qmk_pdf_") + kBoxes[i].name);
    boxes_[i]->setChecked(std::atoi(qmk_read_pdf_option(kBoxes[i].keys, user, job).c_str()) == 1);
  }
  pages_edit_ = qmk_add_pages_template(app_, others, "");
  apply_box_ = contents()->addNew<webui::WCheckBox>(qmk_loc(app_, "Aplicar a siguientes ficheros"));
  apply_box_->setObjectName("qmk_apply_to_all");
  apply_box_->setInline(false);
  if (files_ < 2) apply_box_->hide();

  const int initial = qmk_read_pdf_mode(user, job);
  SelectMode(initial == 2 ? auto_button_ : initial == 1 ? extract_button_ : convert_button_);
  auto_button_->clicked().connect([this] { handle_extract_auto(); });
  extract_button_->clicked().connect([this] { handle_extract_img(); });
  convert_button_->clicked().connect([this] { handle_cv_to_img(); });
  const int resolution_index = resolution_box_->findText(qmk_read_pdf_option(kResolution, user, job));
  // A stored text that is not in the list, such as "250", gives a negative index; the box then
  // keeps the entry it started with.
  if (resolution_index >= 0) resolution_box_->setCurrentIndex(resolution_index);
  const int color_index = color_box_->findText(qmk_read_pdf_option(kColor, user, job));
  if (color_index >= 0) color_box_->setCurrentIndex(color_index);
  pages_edit_->setText(qmk_read_pdf_option(kPages, user, job));
  apply_box_->setChecked(std::atoi(user("/job_force_pdf_import_opts/aply_to_all_items", "1").c_str()) == 1);
  qmk_job::delete_param(app_.client(), job_id_, "ExtractPdfOptions/AplyToAllItems");
  qmk_add_ok_cancel(app_, *this, [this] { handleOk(); });
  return exec() == webui::DialogCode::Accepted ? 1 : 0;
}

// Sets all three buttons explicitly, so exactly the chosen one is checked, and then refreshes the
// conversion controls. The initial state and the click handlers both go through here.
void qmk_dlg_pdf_extract_options::SelectMode(webui::WRadioButton* chosen) {
  for (webui::WRadioButton* button : {auto_button_, extract_button_, convert_button_})
    button->setChecked(button == chosen);
  Validation();
}

void qmk_dlg_pdf_extract_options::handle_extract_auto() { SelectMode(auto_button_); }
void qmk_dlg_pdf_extract_options::handle_extract_img() { SelectMode(extract_button_); }
void qmk_dlg_pdf_extract_options::handle_cv_to_img() { SelectMode(convert_button_); }

// The conversion settings stay enabled in automatic mode as well as in convert mode; only
// extracting the images disables them.
void qmk_dlg_pdf_extract_options::Validation() { conversion_->setDisabled(extract_button_->isChecked()); }

// Each setting goes to a public result field for the caller and to the user's parameters. Without
// a user nothing is stored, yet the result fields are still set and the older job keys still
// deleted.
void qmk_dlg_pdf_extract_options::handleOk() {
  auto store = [this](const std::string& suffix, const std::string& value) {
    if (app_.has_user()) app_.user().save_param(UserKey(suffix), value);
  };
  auto drop = [this](const char* key) { qmk_job::delete_param(app_.client(), job_id_, key); };
  // This text and the number below must stay a pair that ModeOfText() maps back: "extract_img" is
  // 1, "extract_auto" 2 and "cv_to_img" 0.
  const char* mode_text = extract_button_->isChecked() ? "extract_img"
                          : auto_button_->isChecked()  ? "extract_auto"
                                                       : "cv_to_img";
  mode = extract_button_->isChecked() ? 1 : auto_button_->isChecked() ? 2 : 0;
  store("/job_force_pdf_import_opts/extract_mode", mode_text);
  drop("ExtractPdfOptions/ExtractImages");
  resolution = resolution_box_->currentText();
  store(kResolution.user_suffix, resolution);
  drop("ExtractPdfOptions/Resolution");
  color = color_box_->currentText();
  store(kColor.user_suffix, color);
  drop("ExtractPdfOptions/ColorIndex");
  int* results[5] = {&extract_text, &omit_text, &detect_orientation, &keep_page, &keep_document};
  for (int i = 0; i < 5; ++i) *results[i] = boxes_[i]->isChecked() ? 1 : 0;
  pages = pages_edit_->text();
  for (const BoxSetting& box : kBoxes) drop(box.deleted_key);
  drop("ExtractPdfOptions/Pages");
  for (int i = 0; i < 5; ++i) store(kBoxes[i].keys.user_suffix, *results[i] ? "1" : "0");
  store(kPages.user_suffix, pages);
  apply_to_all = apply_box_->isChecked() ? 1 : 0;
  drop("ExtractPdfOptions/AplyToAllItems");
  store("/job_force_pdf_import_opts/aply_to_all_items", apply_to_all ? "1" : "0");
  accept();
}
