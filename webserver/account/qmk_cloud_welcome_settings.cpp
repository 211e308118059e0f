// The regional and OCR settings dialogs of the cloud welcome page.
#include "qmk_cloud_welcome.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <core/util/HtmlText.h>
#include <webui/WCheckBox.h>
#include <webui/WColor.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WCssDecorationStyle.h>
#include <webui/WDialog.h>
#include <webui/WEnvironment.h>
#include <webui/WPushButton.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
// The translated form of these two texts is shown in the list and compared again on saving, so
// both sides must go through T.
constexpr const char* kPointEntry = "Usar punto (.) como separador decimal";
constexpr const char* kCommaEntry = "Usar coma (,) como separador decimal";

// The placeholder names are tied to the code: RegionalList binds a list under its name and the
// caption under "label_" plus that name, so "DateFormat" fills ${DateFormat} and
// ${label_DateFormat}.
constexpr const char* kRegionalTemplate =
    "<form role=\"form\" style=\"width:380px\"><div class=\"form-horizontal\">"
    "<div class=\"form-group\"><label for=\"${id:DateFormat}\">${label_DateFormat}</label>${DateFormat}</div>"
    "<div class=\"form-group\"><label for=\"${id:NumberFormat}\">${label_NumberFormat}</label>${NumberFormat}</div>"
    "<div class=\"form-group\"><br/>${save-button}</div>"
    "</div></form>";

qmk_app& App() { return *qmk_app::instance(); }

std::string T(const std::string& text) { return qmk_loc(App(), text); }

// The colours tell whether a value is stored: black on light green when it is, white on red when
// it still has to be saved.
void MarkSaved(webui::WComboBox& list, bool saved) {
  list.decorationStyle().setBackgroundColor(saved ? webui::WColor(144, 238, 144) : webui::WColor(220, 20, 60));
  list.decorationStyle().setForegroundColor(saved ? webui::WColor(0, 0, 0) : webui::WColor(255, 255, 255));
}

webui::WComboBox* RegionalList(webui::WTemplate& form, const std::string& name, const std::string& label) {
  auto* list = form.bindNew<webui::WComboBox>(name);
  list->setObjectName(name);
  list->setWidth(webui::WLength(350));
  MarkSaved(*list, true);
  form.bindString("label_" + name, T(label), webui::TextFormat::Plain);
  return list;
}

std::unique_ptr<webui::WDialog> SettingsDialog(const std::string& title, const std::string& name) {
  auto dialog = std::make_unique<webui::WDialog>(T(title));
  dialog->setModal(true);
  dialog->setObjectName(name);
  dialog->resize(webui::WLength(640), webui::WLength(480));
  return dialog;
}

}  // namespace

const std::vector<std::string>& qmk_cloud_welcome::DateFormats() {
  static const std::vector<std::string> kFormats{"dd/MM/yyyy", "MM/dd/yyyy", "yyyy/mm/dd"};
  return kFormats;
}

// The OCR dialog uses each name as check box text, in the object name and as parameter suffix, so
// after a change of spelling the value stored under the old name would no longer be found.
const std::vector<std::string>& qmk_cloud_welcome::OcrLanguages() {
  static const std::vector<std::string> kLanguages{
      "English",  "German",     "French",   "Spanish", "Russian",  "Italian",    "Portuguese", "Dutch",    "Finnish",
      "Catalan",  "Indonesian", "Swedish",  "Turkish", "Romanian", "Danish",     "Norwegian",  "Polish",   "Hungarian",
      "Estonian", "Slovenian",  "Croatian", "Czech",   "Slovak",   "Lithuanian", "Latvian",    "Bulgarian"};
  return kLanguages;
}

// The kit's locale carries only its name; the languages and regions below write a point,
// the others a comma.
std::string qmk_cloud_welcome::DecimalPointOfLocale(const std::string& locale) {
  std::string name = locale;
  // Lower case and hyphens come first, because the sets hold names such as "de-ch". The unsigned
  // char parameter matters, as std::tolower is undefined for negative values other than EOF.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  std::replace(name.begin(), name.end(), '_', '-');
  static const std::set<std::string> kPointRegions{"es-mx", "es-us", "es-pr", "es-do", "es-gt", "es-hn",
                                                   "es-ni", "es-pa", "es-sv", "de-ch", "it-ch", "fr-ch"};
  static const std::set<std::string> kPointLanguages{"en", "zh", "ja", "ko", "th", "he", "hi", "ms", "tl", "ga", "mt"};
  // An empty name would match neither set and end as a comma, so it is given a point here.
  if (name.empty()) return ".";
  // The region is tried before the language, since it can differ from it: "de-CH" becomes "de-ch"
  // and gives a point, while "fr_FR" becomes "fr-fr", is not listed, and its language "fr" gives a
  // comma. With a bare "en" both substr calls keep the whole name, which is a listed language.
  if (kPointRegions.contains(name.substr(0, 5))) return ".";
  return kPointLanguages.contains(name.substr(0, name.find('-'))) ? "." : ",";
}

void qmk_cloud_welcome::handle_regional_settings() {
  CNFLogAv log(kTraceModule, "qmk_cloud_welcome::handle_regional_settings");
  auto dialog = SettingsDialog("Tú configuración regional", "qmk_regional_settings");
  auto form = std::make_unique<webui::WTemplate>(kRegionalTemplate);
  form->addFunction("id", &webui::WTemplate::Functions::id);

  auto* dates = RegionalList(*form, "DateFormat", "Formato fecha por defecto:");
  for (const auto& format : DateFormats()) dates->addItem(format);
  std::string date_format;
  App().user().get_param("user_date_format", date_format, "");
  if (date_format.empty())
    MarkSaved(*dates, false);
  else if (const int index = dates->findText(date_format); index >= 0)
    dates->setCurrentIndex(index);

  auto* separators = RegionalList(*form, "NumberFormat", "Formato separador decimal por defecto:");
  separators->addItem(T(kPointEntry));
  separators->addItem(T(kCommaEntry));
  std::string number_format;
  App().user().get_param("user_number_format", number_format, "");
  // Anything but "." or "," counts as not stored. The locale then only suggests an entry, and the
  // red colour shows that it still has to be saved: for "es-ES" the comma is preselected, but the
  // parameter stays unchanged until the save button is pressed.
  if (number_format != "." && number_format != ",") {
    number_format = DecimalPointOfLocale(App().environment().locale().name());
    MarkSaved(*separators, false);
  }
  // The index follows the order of the two addItem calls above, point 0 and comma 1.
  separators->setCurrentIndex(number_format == "," ? 1 : 0);

  auto* save = form->bindNew<webui::WPushButton>("save-button", T("Guardar cambios"));
  save->setObjectName("save-button");
  save->setDefault(true);
  // The lists belong to the form and the form goes to the dialog, which exists until RunDialog has
  // returned, so both pointers are valid while the button can be clicked.
  save->clicked().connect([this, dates, separators] { handle_save_regional_settings(*dates, *separators); });
  dialog->contents()->addWidget(std::move(form));
  RunDialog(*dialog, nullptr);
}

void qmk_cloud_welcome::handle_save_regional_settings(webui::WComboBox& date_list, webui::WComboBox& separator_list) {
  CNFLogAv log(kTraceModule, "qmk_cloud_welcome::handle_save_regional_settings");
  qmv_user& user = App().user();
  user.save_param("user_date_format", date_list.currentText());
  MarkSaved(date_list, true);
  // The parameter gets the bare sign, not the entry's text, because handle_regional_settings
  // accepts only "." and ",".
  const std::string separator = separator_list.currentText();
  if (separator == T(kPointEntry))
    user.save_param("user_number_format", ".");
  else if (separator == T(kCommaEntry))
    user.save_param("user_number_format", ",");
  MarkSaved(separator_list, true);
}

void qmk_cloud_welcome::handle_ocr_settings() {
  CNFLogAv log(kTraceModule, "qmk_cloud_welcome::handle_ocr_settings");
  auto dialog = SettingsDialog("Configuración general de OCR", "qmk_ocr_settings");
  dialog->contents()->addNew<webui::WText>("<h5>" + _htmlenc(T("Idiomas activos en el motor de OCR")) + "</h5>",
                                           webui::TextFormat::XHTML);
  auto* area = dialog->contents()->addNew<webui::WContainerWidget>();
  area->setHeight(webui::WLength(240));
  area->setOverflow(webui::Overflow::Auto);
  auto* table = area->addNew<webui::WTable>();
  const auto& languages = OcrLanguages();
  for (size_t row = 0; row < languages.size(); ++row) {
    const std::string& language = languages[row];
    auto* box = table->elementAt(static_cast<int>(row), 0)->addNew<webui::WCheckBox>(language);
    box->setObjectName("ocr_" + language);
    std::string value;
    App().user().get_param("user_ocr_lang_" + language, value, "");
    // Only "1" ticks the box; "0" and a language with nothing stored leave it clear.
    box->setChecked(value == "1");
    // The box text must stay the untranslated language, as it becomes the key for the write:
    // ticking "Spanish" stores "1" under user_ocr_lang_Spanish, the name read above. box is
    // captured by value because the variable ends with this pass of the loop.
    box->clicked().connect([this, box] { handle_ocr_language_clicked(box->text(), box->isChecked()); });
  }
  RunDialog(*dialog, nullptr);
}

// Stores the choice at each click, so the dialog needs no save button.
void qmk_cloud_welcome::handle_ocr_language_clicked(const std::string& language, bool checked) {
  App().user().save_param("user_ocr_lang_" + language, checked ? "1" : "0");
}
