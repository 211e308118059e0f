/*
 * Builds and runs the form in which one step of the advanced extraction is edited. ShowDialog
 * makes sure there is a step, lays out a template with the derived class's rows above the common
 * ones, fills the widgets from the step and runs modally. Only handleOk writes back, straight into
 * the step, so a cancelled dialog leaves the record as it was. The source line travels as a number
 * in the step and as translated text in the edit, with AdvLineText and AdvLineCode converting
 * between the two. The free functions also serve other dialogs, such as the preset picker.
 */
#include "qmk_dlg_advfld_step.h"

#include <webserver/dialogs/qmk_loc_current.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/varn_user_field_info.h>
#include <core/log/CNFLogAv.h>
#include <webui/WCheckBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLabel.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WSuggestionPopup.h>
#include <webui/WTemplate.h>

#include <algorithm>
#include <cwchar>
#include <tuple>

namespace {

constexpr const char* kModule = "varn_qmv.exe";

// Pairs an untranslated text with its line code; the text is translated at each use, so
// comparisons follow the session's language.
struct LineChoice {
  const char* text;
  int line;
};
// In the order the step dialogs compare them with a typed text.
constexpr LineChoice kLineCodes[] = {{"Primera línea", kAdvLineFirst},
                                     {"Última línea", kAdvLineLast},
                                     {"Todo el texto", kAdvLineAll},
                                     {"Líneas intermedias", kAdvLineIntermediate}};
// In the order the suggestions list them.
constexpr const char* kLineSuggestions[] = {"Primera línea", "Última línea", "Líneas intermedias", "Todo el texto",
                                            "Indique línea (negativo empieza desde el final)"};

// Row("sendto") gives a row with the placeholders ${label_sendto} and ${sendto}; both names must
// be bound to widgets.
std::string Row(const std::string& name) {
  return "<div class=\"form-group\">${label_" + name + "}<div class=\"col-xs-8\">${" + name + "}</div></div>";
}

// The C library's reading of a number: leading blanks, an optional sign, digits.
int LeadingInteger(const std::string& text) {
  std::mbstate_t state{};
  // A multibyte text never has more characters than bytes, so this size also leaves room for the
  // terminator.
  std::wstring wide(text.size() + 1, L'\0');
  const char* source = text.c_str();
  const size_t length = std::mbsrtowcs(wide.data(), &source, wide.size(), &state);
  // Bytes that are invalid in the current locale stop the wide conversion; the plain byte reading
  // then takes over.
  if (length == static_cast<size_t>(-1)) return std::atoi(text.c_str());
  wide.resize(length);
  // Reading stops at the first character that does not fit: "-2" gives -2, "12 abc" gives 12 and
  // "abc" gives 0.
  return static_cast<int>(std::wcstol(wide.c_str(), nullptr, 10));
}

}  // namespace

std::string AdvLineText(int line, const AdvTranslate& tr) {
  for (const LineChoice& choice : kLineCodes)
    if (choice.line == line) return tr(choice.text);
  // A code outside the table shows as its number, which AdvLineCode reads back to the same value:
  // 7 becomes "7" and then 7 again.
  return std::to_string(line);
}

// The whole text must equal a translated choice, including case and accents; anything else is read
// as a number.
int AdvLineCode(const std::string& text, const AdvTranslate& tr) {
  for (const LineChoice& choice : kLineCodes)
    if (text == tr(choice.text)) return choice.line;
  return LeadingInteger(text);
}

// The last entry is a hint on typing a number and has no code in kLineCodes.
std::vector<std::string> AdvLineChoices(const AdvTranslate& tr) {
  std::vector<std::string> choices;
  for (const char* text : kLineSuggestions) choices.push_back(tr(text));
  return choices;
}

// The popup belongs to the caller, who must keep it as long as the edit it is attached to uses it.
std::unique_ptr<webui::WSuggestionPopup> AdvSuggestionPopup(const std::vector<std::string>& suggestions) {
  webui::WSuggestionPopup::Options options;
  options.highlightBeginTag = "<span class=\"highlight\">";
  options.highlightEndTag = "</span>";
  options.listSeparator = ',';
  options.whitespace = " \\n";
  options.wordSeparators = "-., \"_\\n;";
  auto popup = std::make_unique<webui::WSuggestionPopup>(options);
  for (const std::string& suggestion : suggestions) popup->addSuggestion(suggestion);
  return popup;
}

qmk_dlg_advfld_step::qmk_dlg_advfld_step(const std::string& title) : webui::WDialog(title) {
  setObjectName("advfld_step");
}

qmk_dlg_advfld_step::~qmk_dlg_advfld_step() = default;

std::string qmk_dlg_advfld_step::tr(const std::string& text) const { return qmk_loc_current(text); }

webui::WLineEdit* qmk_dlg_advfld_step::AddEdit(webui::WTemplate* form, const std::string& name,
                                               const std::string& placeholder, std::vector<std::string> suggestions,
                                               bool while_typing) {
  auto* edit = form->bindNew<webui::WLineEdit>(name);
  edit->setObjectName("advfld_" + name);
  edit->setPlaceholderText(placeholder);
  // The dialog keeps each popup until it is destroyed; the form owns the edit, and the returned
  // pointer is only for access.
  popups_.push_back(AdvSuggestionPopup(suggestions));
  popups_.back()->forEdit(edit, while_typing ? webui::PopupTrigger::Editing | webui::PopupTrigger::DropDownIcon
                                             : webui::WFlags<webui::PopupTrigger>(webui::PopupTrigger::DropDownIcon));
  // A list that opens only from its arrow is a choice list: the edit shows the choice made, and
  // the arrow offers every choice, not just those matching it.
  if (!while_typing) popups_.back()->setDropDownIconUnfiltered(true);
  return edit;
}

// The form is built here and not in the constructor because it calls NewStepType, Heading and the
// row functions, and virtual calls from a base constructor would not reach the derived class.
bool qmk_dlg_advfld_step::ShowDialog() {
  CNFLogAv log(kModule, "qmk_dlg_advfld_step::ShowDialog");
  setWidth(webui::WLength(480));
  // A step set by the caller is edited in place. A new one stays owned by the dialog, so the
  // caller has to copy what it wants before the dialog goes.
  if (!step) {
    owned_ = std::make_unique<advfld_search_funtion>();
    owned_->type = NewStepType();
    step = owned_.get();
  }
  const std::string text = "<p class=\"bg-info\"><label><b>${title1}</b></label></p><div class=\"form-horizontal\">" +
                           ExtraRows() + Row("sendto") + Row("search_in") +
                           "</div><p class=\"bg-info\"><label><b>${title2}</b></label></p>"
                           "<div class=\"form-horizontal\"><div class=\"form-group\"><label class=\"control-label "
                           "col-xs-4\"></label><div class=\"col-xs-8\">${onlyifempty}</div></div></div>";
  auto* form = contents()->addNew<webui::WContainerWidget>()->addNew<webui::WTemplate>(text);
  form->bindString("title1", Heading());
  form->bindString("title2", tr("Opciones"));
  // Needs the template for its placeholders and a step that is not null, since a derived class may
  // fill its row from it.
  BindExtraRows(form);

  std::vector<std::string> fields;
  // Without a batch or job there are no suggestions, but a destination can still be typed.
  if (batch && batch->GetJob())
    for (int i = 0; i < batch->GetJob()->GetUserFieldCount(); ++i)
      fields.push_back(batch->GetJob()->GetUserField(i)->name);
  sendto_ = AddEdit(form, "sendto", tr("Escriba campo destino"), fields, true);
  sendto_->setText(step->target_field);
  std::vector<std::string> lines = AdvLineChoices([this](const std::string& t) { return tr(t); });
  const std::string shown = AdvLineText(step->line, [this](const std::string& t) { return tr(t); });
  if (std::find(lines.begin(), lines.end(), shown) == lines.end()) lines.push_back(shown);
  search_in_ = AddEdit(form, "search_in", tr("Escriba o pulse flecha abajo"), lines, false);
  search_in_->setText(shown);
  for (auto [name, label, edit] :
       {std::tuple{"sendto", "Campo destino", sendto_}, std::tuple{"search_in", "Línea(s) origen", search_in_}}) {
    auto* row_label = form->bindNew<webui::WLabel>(std::string("label_") + name, tr(label));
    row_label->setStyleClass("control-label col-xs-4");
    row_label->setBuddy(edit);
  }
  onlyifempty_ = form->bindNew<webui::WCheckBox>("onlyifempty", tr("Leer solo si el campo de destino esta vacio"));
  onlyifempty_->setObjectName("advfld_onlyifempty");
  // Only the value 1 ticks the box; handleOk writes back 1 or 0, so another stored value becomes 0
  // if the box is left alone.
  onlyifempty_->setChecked(step->only_if_empty == 1);

  auto add_button = [this](const std::string& text, const char* icon, const char* name) {
    auto* button = footer()->addNew<webui::WPushButton>(tr(text));
    button->setIcon(webui::WLink(std::string("qmv/icons_o/24x24/") + icon));
    button->setObjectName(name);
    return button;
  };
  add_button("Ayuda", "question.png", "advfld_help");
  add_button("Aceptar", "check.png", "advfld_ok")->clicked().connect([this] { handleOk(); });
  add_button("Cancelar", "delete.png", "advfld_cancel")->clicked().connect([this] { reject(); });
  contents()->enterPressed().connect([this] { handleOk(); });
  return exec() == webui::DialogCode::Accepted;
}

void qmk_dlg_advfld_step::handleOk() {
  CNFLogAv log(kModule, "qmk_dlg_advfld_step::handleOk");
  // The derived rows are read before accept() closes the dialog, together with the common fields.
  ReadExtraRows();
  step->target_field = sendto_->text();
  step->line = AdvLineCode(search_in_->text(), [this](const std::string& t) { return tr(t); });
  step->only_if_empty = onlyifempty_->isChecked() ? 1 : 0;
  accept();
}
