// The input page's PDF import options: the options the job forces on uploaded PDF files
// unless its users choose them themselves.
#include "qmk_jobcfg_frame.h"
#include "qmk_jobcfg_input.h"
#include "qmk_jobcfg_input_support.h"

#include <core/log/CNFLogAv.h>

#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLabel.h>
#include <webui/WLineEdit.h>
#include <webui/WPanel.h>
#include <webui/WRadioButton.h>
#include <webui/WRegExpValidator.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>

#include <common/HtmlEscape.h>

namespace {

constexpr int kPanelWidth = 600;
// These keys are what jobs have stored their values under, so renaming one would make the stored
// values fall back to the defaults. The resolution, colour and pages keys also serve as object
// names of their widgets.
constexpr const char* kModeKey = "job_force_pdf_import_opts/extract_mode";
constexpr const char* kResolutionKey = "job_force_pdf_import_opts/resolution";
constexpr const char* kColorKey = "job_force_pdf_import_opts/color";
constexpr const char* kPagesKey = "job_force_pdf_import_opts/pages";
constexpr const char* kSavePageKey = "job_force_pdf_import_opts/save_original_pdf_page";
constexpr const char* kOlderSavePageKey = "job_force_pdf_import_opts/save_original_pdf";

using OnRule = qmk_jobcfg_input::OnRule;
const qmk_jobcfg_input::Switch kForceOptions{"job_force_pdf_import_opts/force_options",
                                             "Permitir a los usuarios elegir opciones PDF en modo interactivo.", "1",
                                             OnRule::exactly_one};

// The slot names must match the names bound in BindPdfConversion. BindList fills two slots per
// list, the list itself and a caption under the same name with "label_" in front.
constexpr const char* kConversionTemplate =
    "<p class=\"bg-info\">${convert_to_image_opt}</p>"
    "<div class=\"form-group\">${label_resolution}${resolution}</div>"
    "<div class=\"form-group\">${label_color}${color}</div>";
// The five switch slots are filled from kOtherOptions in a loop; the heading, the pages field, its
// label and its hint are bound one by one in BindPdfOtherOptions.
constexpr const char* kOtherOptionsTemplate =
    "<p class=\"bg-info\">${other_options}</p>"
    "<div class=\"form-group\">${ExtractText}${ExtractText_omitimages}</div>"
    "<div class=\"form-group\">${OrientateAuto}${SaveOriginalPDF_Page}${SaveOriginalPDF_Document}</div>"
    "<div class=\"form-inline\">${label_Pages}${Pages}<label>${desc_Pages}</label></div>";

// The five switches of "Otras opciones": template slot, key, caption, default (the save-page
// switch's empty default falls back to the older key).
struct OtherOption {
  // Has to be the name of a slot in kOtherOptionsTemplate, since the switch is bound under it.
  const char* var;
  qmk_jobcfg_input::Switch row;
};
// The order matters: BindPdfOtherOptions pairs entry i with pointer i of its members array. A new
// switch needs a new pointer at the same position there, and a slot in the template.
const OtherOption kOtherOptions[] = {
    {"ExtractText", {"job_force_pdf_import_opts/extract_text", "Extraer texto", "1", OnRule::exactly_one}},
    {"ExtractText_omitimages",
     {"job_force_pdf_import_opts/extract_text_omit_images", "Omitir texto en pdf imagen", "1", OnRule::exactly_one}},
    {"OrientateAuto", {"job_force_pdf_import_opts/orientate_auto", "Detectar orientación", "", OnRule::exactly_one}},
    {"SaveOriginalPDF_Page", {kSavePageKey, "Guardar página original del pdf", "", OnRule::exactly_one}},
    {"SaveOriginalPDF_Document",
     {"job_force_pdf_import_opts/save_original_pdf_document", "Guardar el pdf original", "", OnRule::exactly_one}},
};

// Not translated.
constexpr const char* kResolutions[] = {"96", "120", "150", "200", "300", "400", "600"};
// The entry text itself is compared with the stored value, so rewording an entry would leave jobs
// that stored the old text showing the first entry instead.
constexpr const char* kColors[] = {"Color", "Black & White"};

// The text is escaped before the tags are put round it, so the tags are the only markup this adds
// to the template string.
std::string Bold(const std::string& text) { return "<strong>" + HtmlEscaped(text) + "</strong>"; }

// Taking the array by reference keeps its length N, which the loop needs. For var "color" the list
// goes into the slot "color" and its caption into "label_color", so a template using this must
// have both slots.
template <size_t N>
webui::WComboBox* BindList(webui::WTemplate* t, const char* var, const char* label, const char* const (&entries)[N]) {
  auto* list = t->bindNew<webui::WComboBox>(var);
  for (const char* entry : entries) list->addItem(entry);
  auto* caption = t->bindNew<webui::WLabel>(std::string("label_") + var, InputLoc(label), webui::TextFormat::Plain);
  caption->setBuddy(list);
  return list;
}

// Selects the entry with exactly the stored text; without one the first entry stays.
void SelectStored(webui::WComboBox* list, const std::string& stored) {
  // A negative index means that no entry matches, for example a stored "250" among the
  // resolutions; the list is then left as it was.
  const int at = list->findText(stored);
  if (at >= 0) list->setCurrentIndex(at);
}

}  // namespace

// Builds the widgets first and fills in the stored values last, because ShowStoredPdfMode,
// SelectStored and the pages text work on members that the two Bind methods set.
void qmk_jobcfg_input::AddPdfImport(webui::WContainerWidget* page) {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::AddPdfImport");
  page->addWidget(qmk_jobcfg_heading("qmv/icons_o/24x24/checkbox.png", InputLoc("Configuración Importación PDF.")));
  AddStoredSwitch(page, kForceOptions);
  webui::WPanel* group = page->addWidget(qmk_jobcfg_folder_group(InputLoc("Opciones PDF")));
  group->setObjectName("pdf_options_group");
  group->setWidth(webui::WLength(kPanelWidth));
  webui::WContainerWidget* options = qmk_jobcfg_option_group_body(group)->addNew<webui::WContainerWidget>();
  // The radio buttons are added singly, without a button group, so nothing here makes them exclude
  // each other; ShowStoredPdfMode and StoreExtractMode set the three checks by hand.
  auto choice = [options](const char* text, const char* name) {
    auto* button = options->addNew<webui::WRadioButton>(InputLoc(text));
    button->setObjectName(name);
    button->setInline(false);
    return button;
  };
  extract_auto_choice = choice("Detectar automáticamente", "extract_auto");
  extract_img_choice = choice("Extraer imagenes del PDF (PDF digitalizados)", "extract_img");
  convert_choice = choice("Convertir a imagen", "cv_to_img");
  BindPdfConversion(options);
  BindPdfOtherOptions(options);
  // Ends in Validation, which uses conversion_box, so it cannot run before BindPdfConversion.
  ShowStoredPdfMode();
  // With nothing stored the fallback "300" is looked up like a stored value and selects the fifth
  // entry, index 4.
  SelectStored(resolution_list, qmk_jobcfg_param(job, kResolutionKey, "300"));
  SelectStored(color_list, qmk_jobcfg_param(job, kColorKey, "Color"));
  pages_edit->setText(qmk_jobcfg_param(job, kPagesKey, "1-"));
}

void qmk_jobcfg_input::BindPdfConversion(webui::WContainerWidget* options) {
  // The conversion options get a container of their own so that Validation can disable them
  // together with one call.
  conversion_box = options->addNew<webui::WContainerWidget>();
  conversion_box->setObjectName("pdf_conversion");
  conversion_template = conversion_box->addNew<webui::WTemplate>(kConversionTemplate);
  conversion_template->bindString("convert_to_image_opt", Bold(InputLoc("Opciones de conversión a imagen")));
  resolution_list = BindList(conversion_template, "resolution", "Resolución", kResolutions);
  resolution_list->setObjectName(kResolutionKey);
  color_list = BindList(conversion_template, "color", "Tipo", kColors);
  color_list->setObjectName(kColorKey);
  qmk_jobcfg_save_list(resolution_list, job, kResolutionKey);
  qmk_jobcfg_save_list(color_list, job, kColorKey);
}

void qmk_jobcfg_input::BindPdfOtherOptions(webui::WContainerWidget* options) {
  other_options_box = options->addNew<webui::WContainerWidget>();
  other_options_box->setObjectName("pdf_other_options");
  other_options_template = other_options_box->addNew<webui::WTemplate>(kOtherOptionsTemplate);
  other_options_template->bindString("other_options", Bold(InputLoc("Otras opciones")));
  // Pointers to the member fields let one loop create the five switches and still leave each
  // reachable by name. The fourth, save_page_box, is used again right after the loop, so it must
  // have been set by then.
  webui::WCheckBox** members[] = {&extract_text_box, &omit_text_box, &orientation_box, &save_page_box,
                                  &save_document_box};
  for (size_t i = 0; i < std::size(kOtherOptions); ++i) {
    const OtherOption& option = kOtherOptions[i];
    webui::WCheckBox* box = other_options_template->bindWidget(option.var, NewSwitch(option.row));
    box->setInline(false);
    // The handler keeps its own copies of the box pointer and the key, since the loop's variables
    // are gone when a click arrives.
    box->clicked().connect([this, box, key = option.row.key](const webui::WMouseEvent&) { StoreSwitch(box, key); });
    *members[i] = box;
  }
  // A page stored before the page's own key shows the older key's value.
  if (qmk_jobcfg_param(job, kSavePageKey, "").empty())
    save_page_box->setChecked(qmk_jobcfg_param(job, kOlderSavePageKey, "") == "1");

  pages_edit = other_options_template->bindNew<webui::WLineEdit>("Pages");
  pages_edit->setObjectName(kPagesKey);
  auto validator = std::make_shared<webui::WRegExpValidator>(kPagesExpression);
  // An empty field counts as invalid too, so StorePages refuses it instead of storing an empty
  // page list.
  validator->setMandatory(true);
  pages_edit->setValidator(validator);
  pages_edit->changed().connect([this] { StorePages(); });
  auto* label = other_options_template->bindNew<webui::WLabel>("label_Pages", InputLoc("Extraer las páginas"),
                                                               webui::TextFormat::Plain);
  label->setBuddy(pages_edit);
  other_options_template->bindString("desc_Pages", InputLoc("ej: 1- ó 1-2 ó 2- ó 1,2,8"), webui::TextFormat::Plain);
}

// Goes from the stored code to a radio button. With nothing stored the mode is "extract_auto";
// "cv_to_img" is not compared by name but reached as the last case, which also takes codes that
// match neither of the other two.
void qmk_jobcfg_input::ShowStoredPdfMode() {
  const std::string mode = qmk_jobcfg_param(job, kModeKey, "extract_auto");
  webui::WRadioButton* shown = mode == "extract_img"    ? extract_img_choice
                               : mode == "extract_auto" ? extract_auto_choice
                                                        : convert_choice;
  for (webui::WRadioButton* button : {extract_auto_choice, extract_img_choice, convert_choice})
    button->setChecked(button == shown);
  // Reads the check of extract_img_choice, so it has to follow the loop that sets it.
  Validation();
  extract_auto_choice->clicked().connect([this](const webui::WMouseEvent&) { handle_extract_auto(); });
  extract_img_choice->clicked().connect([this](const webui::WMouseEvent&) { handle_extract_img(); });
  convert_choice->clicked().connect([this](const webui::WMouseEvent&) { handle_cv_to_img(); });
}

// Shared by the three click handlers: sets the checks so that just the chosen button is on, stores
// the code, then adjusts the conversion box. The code must be one that ShowStoredPdfMode maps back
// to the same button, or the page would reopen with another mode.
void qmk_jobcfg_input::StoreExtractMode(webui::WRadioButton* chosen, const char* code) {
  for (webui::WRadioButton* button : {extract_auto_choice, extract_img_choice, convert_choice})
    button->setChecked(button == chosen);
  qmk_jobcfg_store_for_session(job, kModeKey, code);
  Validation();
}

void qmk_jobcfg_input::handle_extract_auto() {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::handle_extract_auto");
  StoreExtractMode(extract_auto_choice, "extract_auto");
}

void qmk_jobcfg_input::handle_extract_img() {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::handle_extract_img");
  StoreExtractMode(extract_img_choice, "extract_img");
}

// The code "cv_to_img" has no comparison in ShowStoredPdfMode; it comes back to convert_choice
// through the final case there.
void qmk_jobcfg_input::handle_cv_to_img() {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::handle_cv_to_img");
  StoreExtractMode(convert_choice, "cv_to_img");
}

// Disables the conversion options while "extract images" is checked and enables them for the other
// two modes, automatic detection included. It looks at the button and not at the stored mode, so
// callers set the checks first.
void qmk_jobcfg_input::Validation() {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::Validation");
  conversion_box->setDisabled(extract_img_choice->isChecked());
}

// Only a page list the expression accepts is stored; other text is refused and the field
// shows the stored list again.
void qmk_jobcfg_input::StorePages() {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::StorePages");
  // Copied before the field is changed below, so that the refusal message quotes what the user
  // typed and not the restored list.
  const std::string text = pages_edit->text();
  if (pages_edit->validate() == webui::ValidationState::Valid) {
    qmk_jobcfg_store_for_session(job, kPagesKey, text);
    return;
  }
  pages_edit->setText(qmk_jobcfg_param(job, kPagesKey, ""));
  RefuseInputValue(text);
}
