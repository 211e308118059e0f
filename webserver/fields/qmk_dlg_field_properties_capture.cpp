// The data-capture page: the data form, the check form that takes its place for mark
// detection, and the reading's result row.

#include <webserver/canvas/varn_ocr_widgets.h>
#include "qmk_dlg_field_properties.h"

#include <webserver/session/qmk_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type_DataField.h>
#include <core/job/varn_user_field_info.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WApplication.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WTable.h>
#include <webui/WTableColumn.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>

#include <cstdlib>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";

using varn_ocr_form::BindHelpLine;
using varn_ocr_form::NewChoice;
using varn_ocr_form::NewLine;
}  // namespace

// The page owns the three parts, and the members keep plain pointers to them. Both forms are
// created at once and one is hidden, so the code that reads or switches them finds their widgets
// whichever engine is in use.
std::unique_ptr<webui::WContainerWidget> qmk_dlg_field_properties::BuildCapturePage() {
  auto page = std::make_unique<webui::WContainerWidget>();
  page->resize(webui::WLength(400), webui::WLength(440));
  page->setObjectName("field_page_capture");
  data_form_ = page->addWidget(BuildDataForm());
  check_form_ = page->addWidget(BuildCheckForm());
  check_form_->hide();
  result_ = page->addWidget(BuildResultTable());
  return page;
}

// Creates each widget, binds it to its place in the template and fills it from the field, then
// connects the handlers. The choices differ in what they store: some show a translated label for a
// code, others store their text as it stands, and negativeformat stores a position.
// CaptureWidgetValues must undo exactly what is done here.
std::unique_ptr<webui::WTemplate> qmk_dlg_field_properties::BuildDataForm() {
  const Translate t = Translator();
  auto form = varn_ocr_form::NewForm(varn_ocr_form::DataRows(true), t);
  zone_page_ = form->bindWidget("ZonePage", NewChoice(field_ocr::PageItems(t), "", "field_ZonePage"));
  // Called once zone_page_ is set, because it selects the entry and may disable the widget.
  ShowPageChoice();
  // Shows the translated text of the character set, not the stored value; CharacterSetOfText turns
  // it back when the widget is read.
  charset_ = BindHelpLine(form.get(), "Charset",
                          std::make_unique<varn_ocr_helpline>(field_ocr::CharacterSetText(datafield->Charset(), t),
                                                              field_ocr::CharacterSetItems(t)),
                          "", "field_");
  kind_ = form->bindWidget(
      "Davezar", NewChoice(field_ocr::KindItems(t), field_ocr::KindLabel(datafield->SearchType(), t), "field_Davezar"));
  searchmask_ = BindHelpLine(form.get(), "searchmask",
                             std::make_unique<varn_ocr_helpline>(Property("searchmask"), field_ocr::MaskItems()),
                             tr("Buscar una máscara"), "field_");
  regexp_ = BindHelpLine(form.get(), "regexp",
                         std::make_unique<varn_ocr_helpline>(Property("regexp"), field_ocr::ExpressionExamples(),
                                                             &field_ocr::ExpressionOfExample),
                         tr("Buscar expresión regular"), "field_");
  // These entries are not translated because the selected text itself is stored as the property.
  // Translating them would change the stored value with the language.
  captureline_ = form->bindWidget("captureline", NewChoice({"all", "first", "last", "intermedian", "2", "3", "4", "5"},
                                                           Property("captureline"), "field_captureline"));
  removestring_ = form->bindWidget(
      "removestring", NewLine(Property("removestring"), "field_removestring", tr("Eliminar cadenas ej: €|EUR|$|...")));
  dateformat_ = form->bindWidget("dateformat",
                                 NewChoice({"system", "dd/MM/yyyy", "MM/dd/yyyy", "yyyy/MM/dd", "Buddhist calendar"},
                                           Property("dateformat"), "field_dateformat"));
  decimalseparator_ =
      form->bindWidget("decimalseparator",
                       NewChoice({"auto", "system", ",", "."}, Property("decimalseparator"), "field_decimalseparator"));
  negativeformat_ =
      form->bindWidget("negativeformat", NewChoice(field_ocr::NegativeFormatItems(t), "", "field_negativeformat"));
  // The property is the position in the list, so a stored "2" selects the third entry. A missing
  // property gives 0, and so does text that atoi cannot read. Reordering the items would change
  // the meaning of values already stored.
  negativeformat_->setCurrentIndex(std::atoi(Property("negativeformat", "0").c_str()));
  field_name_ = form->bindWidget("datafield", NewLine(datafield->datafield, "field_datafield"));
  allowspaces_ = form->bindWidget("allowspaces", std::make_unique<webui::WCheckBox>(tr("Permitir espacios")));
  allowcr_ = form->bindWidget("allowcr", std::make_unique<webui::WCheckBox>(tr("Permitir retornos de carro")));
  disableocr_ =
      form->bindWidget("disableocr", std::make_unique<webui::WCheckBox>(tr("Desactivar OCR (solo area de zoom)")));
  autorefresh_ = form->bindWidget("applychanges", std::make_unique<webui::WCheckBox>(tr("Refrescar automáticamente")));
  allowspaces_->setObjectName("field_allowspaces");
  allowcr_->setObjectName("field_allowcr");
  disableocr_->setObjectName("field_disableocr");
  autorefresh_->setObjectName("field_autorefresh");
  // Starts from the saved choice, which handle_autorefresh_changed stores again when the box is
  // toggled.
  autorefresh_->setChecked(varn_ocr_form::AutoRefreshChosen());

  // A change of page reads the zone again even with automatic refreshing off, unlike the changes
  // connected below.
  zone_page_->activated().connect([this](int) { handle_refresh_results(); });
  ConnectChange(charset_->edit(), "handle_captureline_changed");
  ConnectChange(kind_, "handle_Davezar_changed");
  ConnectChange(captureline_, "handle_captureline_changed");
  ConnectChange(removestring_, "handle_removestring_changed");
  ConnectChange(dateformat_, "handle_dateformat_changed");
  ConnectChange(decimalseparator_, "handle_decimalseparator_changed");
  ConnectChange(negativeformat_, "handle_negativeformat_changed");
  ConnectChange(allowspaces_, "handle_allowspaces_changed");
  ConnectChange(allowcr_, "handle_allowcr_changed");
  ConnectChange(disableocr_, "handle_disableocr_changed");
  // A pick from a help list is announced by its own signal, apart from a change in the edit line,
  // so it is connected separately.
  charset_->chosen().connect([this] { RefreshWhenAutomatic("handle_charset_helplist"); });
  searchmask_->chosen().connect([this] { RefreshWhenAutomatic("handle_searchmask_helplist"); });
  regexp_->chosen().connect([this] { RefreshWhenAutomatic("handle_regexp_helplist"); });
  autorefresh_->changed().connect([this] { handle_autorefresh_changed(); });
  return form;
}

// Builds the form for mark detection. It may also write to the field: the values of a check-box
// index field are copied into the zone before the two lines are created, so that they show them.
std::unique_ptr<webui::WTemplate> qmk_dlg_field_properties::BuildCheckForm() {
  auto form = varn_ocr_form::NewForm(varn_ocr_form::CheckRows(), Translator());
  check_method_ = form->bindWidget("CheckMethod", NewChoice({"Threshold Level", "Entities count Level"},
                                                            Property("CheckMethod"), "field_CheckMethod"));
  trigger_level_ = form->bindWidget("TriggerLevel", NewLine(Property("TriggerLevel"), "field_TriggerLevel"));
  // A check-box index field gives its own two values, which the zone cannot change.
  const varn_user_field_info* index_field =
      batch->GetJob() ? batch->GetJob()->GetUserField(datafield->datafield) : nullptr;
  // False when the batch has no job or the job has no field of this name; the zone's own values
  // then stay editable.
  const bool own_values = index_field && index_field->GetFieldType() == varn_user_field_info::type_checkbox;
  if (own_values) {
    SetProperty("CheckTrue", index_field->GetCheckedText());
    SetProperty("CheckFalse", index_field->GetUncheckedText());
  }
  check_true_ = form->bindWidget("CheckTrue", NewLine(Property("CheckTrue"), "field_CheckTrue"));
  check_false_ = form->bindWidget("CheckFalse", NewLine(Property("CheckFalse"), "field_CheckFalse"));
  // The lines are locked only when the index field supplies the values, since an edit would be
  // replaced the next time this form is built.
  check_true_->setDisabled(own_values);
  check_false_->setDisabled(own_values);
  return form;
}

std::unique_ptr<webui::WTable> qmk_dlg_field_properties::BuildResultTable() {
  return varn_ocr_form::NewResultTable(Translator(), "field_result");
}

// Selects the entry that matches the field's page rule. Linked triggers take precedence: the
// second selection replaces the first, and the choice is disabled while any trigger is linked. It
// has to run again when the links change for the widget to follow.
void qmk_dlg_field_properties::ShowPageChoice() {
  const Translate t = Translator();
  const bool linked = !datafield->LinkedTriggers().empty();
  zone_page_->setCurrentIndex(zone_page_->findText(field_ocr::PageText(datafield->page_rule, t)));
  if (linked) zone_page_->setCurrentIndex(zone_page_->findText(tr("Vinculado a trigger")));
  zone_page_->setDisabled(linked);
}

// Picks the signal that suits the widget's class. A widget of any other class is left unconnected
// without notice, so a new kind of input needs its own branch.
void qmk_dlg_field_properties::ConnectChange(webui::WWidget* widget, const std::string& handler) {
  // The name is copied into the lambda because the parameter is gone by the time the signal fires.
  auto refresh = [this, handler] { RefreshWhenAutomatic(handler); };
  if (auto* box = dynamic_cast<webui::WCheckBox*>(widget))
    box->changed().connect(refresh);
  else if (auto* choice = dynamic_cast<webui::WComboBox*>(widget))
    choice->activated().connect([refresh](int) { refresh(); });
  else if (auto* line = dynamic_cast<webui::WLineEdit*>(widget))
    line->changed().connect(refresh);
}

// The handler name only labels the trace. With the box unchecked the change stays in the widget
// until a refresh is asked for.
void qmk_dlg_field_properties::RefreshWhenAutomatic(const std::string& handler) {
  CNFLogAv log("varn_qmv.exe", "qmk_dlg_field_properties::" + handler);
  if (autorefresh_->isChecked()) handle_refresh_results();
}

void qmk_dlg_field_properties::handle_autorefresh_changed() {
  CNFLogAv log(kTraceModule, "qmk_dlg_field_properties::handle_autorefresh_changed");
  varn_ocr_form::SaveAutoRefresh(autorefresh_->isChecked());
}

// Gives every value in the form in which it is stored, so it can be compared directly with
// shown_values_. It changes nothing in the field.
std::map<std::string, std::string> qmk_dlg_field_properties::CaptureWidgetValues() const {
  const Translate t = Translator();
  // The code for "Davezar" is looked up with the field's present type passed along. A list without
  // a selection has index -1, which becomes "0" for negativeformat. The check box for disabling
  // OCR is the inverse of its property: checked gives "0" for "ocrenabled".
  std::map<std::string, std::string> values = {
      {"Charset", field_ocr::CharacterSetOfText(charset_->edit()->text(), t)},
      {"Davezar", field_ocr::KindCode(kind_->currentText(), datafield->SearchType(), t)},
      {"searchmask", searchmask_->edit()->text()},
      {"regexp", regexp_->edit()->text()},
      {"captureline", captureline_->currentText()},
      {"removestring", removestring_->text()},
      {"dateformat", dateformat_->currentText()},
      {"decimalseparator", decimalseparator_->currentText()},
      {"negativeformat", std::to_string(std::max(0, negativeformat_->currentIndex()))},
      {"allowspaces", allowspaces_->isChecked() ? "true" : "false"},
      {"allowcr", allowcr_->isChecked() ? "true" : "false"},
      {"ocrenabled", disableocr_->isChecked() ? "0" : "1"},
  };
  // For other engines the four mark properties are absent from the map, so ApplyCaptureWidgets
  // cannot write them.
  if (datafield->OcrEngine() != "MarkDetection") return values;
  values["CheckMethod"] = check_method_->currentText();
  values["TriggerLevel"] = trigger_level_->text();
  values["CheckTrue"] = check_true_->text();
  values["CheckFalse"] = check_false_->text();
  return values;
}

// A widget shows a default where the field stores nothing; storing that default would change
// what the reader does with a setting nobody touched. A widget not shown yet (the mark form
// before its engine was chosen) stores nothing either.
void qmk_dlg_field_properties::ApplyCaptureWidgets() {
  const Translate t = Translator();
  // The page rule and the field name are written on each call, without the comparison made for the
  // properties below. The rule depends on the page being viewed, and the existing rule is passed
  // along with it.
  datafield->page_rule = field_ocr::PageRuleOfText(zone_page_->currentText(), current_page, datafield->page_rule, t);
  // The name is also the key under which values are looked up, as in "FIELD_OCR_RECT_" plus the
  // name, so later reads use the new one.
  datafield->datafield = field_name_->text();
  for (const auto& [key, value] : CaptureWidgetValues()) {
    const auto shown = shown_values_.find(key);
    // With "captureline" shown as "all", leaving it alone writes nothing, while choosing "2"
    // writes "2". A key never recorded in shown_values_ is skipped, even if its widget holds a
    // value.
    if (shown != shown_values_.end() && shown->second != value) SetProperty(key, value);
  }
}
