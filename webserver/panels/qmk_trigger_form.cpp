/*
 * Turns trigger records into form rows and the edited rows back into a record. Row and
 * FuzzinessRow give the HTML with ${...} placeholders; BindObjectRows and BindConditionRows then
 * fill those placeholders, so the keys on both sides have to agree. The binding methods keep plain
 * pointers to the widgets they hand to the template, and ApplyTo reads through them, so both must
 * have run before it and the template must still be alive. The box positions are turned back into
 * codes by list order, which is why the area list is kept after binding.
 */
#include "qmk_trigger_form.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/job/C_Varnex_Shared_OCR_Trigger.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLabel.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WSlider.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>

#include <cstdlib>

namespace {

constexpr const char* kFuzzinessTip =
    "Nivel fuzziness fija la tolerancia a errores OCR, 0 sin tolerancia, 5 máxima tolerancia";

// The label of a row, bound under "label_" + key.
void BindLabel(webui::WTemplate* form, const std::string& key, const std::string& text) {
  form->bindNew<webui::WLabel>("label_" + key, text, webui::TextFormat::Plain);
}

// Items go in with the order of `choices`, so box index i stands for choices[i]; ChosenCode
// depends on that.
std::unique_ptr<webui::WComboBox> Choice(const std::vector<qmk_trigger_choice>& choices, const std::string& selected) {
  auto combo = std::make_unique<webui::WComboBox>();
  for (const qmk_trigger_choice& choice : choices) combo->addItem(qmk_trigger_form::Loc(choice.label));
  // The box holds translated texts, so the selected label is translated the same way before it is
  // looked up. An empty label leaves the box with no choice, index -1.
  combo->setCurrentIndex(selected.empty() ? -1 : combo->findText(qmk_trigger_form::Loc(selected)));
  return combo;
}

// The code of the choice shown (by the order the choices were listed in); `fallback` for none.
int ChosenCode(const webui::WComboBox* combo, const std::vector<qmk_trigger_choice>& choices, int current_page,
               int fallback) {
  const int index = combo ? combo->currentIndex() : -1;
  // Guards the vector access below: a null box or no choice arrives here as -1 and keeps the
  // fallback.
  if (index < 0 || index >= static_cast<int>(choices.size())) return fallback;
  const int code = choices[index].code;
  // A negative code is replaced by minus the current page: on page 3 the result is -3, whatever
  // the listed negative code was.
  return code < 0 ? -current_page : code;  // "Actual": the page on screen
}

}  // namespace

// Needs a current application, since the instance is dereferenced without a check.
std::string qmk_trigger_form::Loc(const std::string& text) { return qmk_loc(*qmk_app::instance(), text); }

webui::WPushButton* qmk_trigger_form::AddFooterButton(webui::WContainerWidget* footer, const std::string& text,
                                                      const char* icon, const char* name) {
  auto* button = footer->addNew<webui::WPushButton>(Loc(text));
  // Joining a null pointer to a std::string is undefined, so a button without an icon must skip
  // this line.
  if (icon) button->setIcon(webui::WLink(std::string("qmv/icons_o/24x24/") + icon));
  button->setObjectName(name);
  return button;
}

std::string qmk_trigger_form::Row(const std::string& key, const std::string& label_class,
                                  const std::string& widget_class) {
  // The key "trigger_area" gives ${label_trigger_area} and ${trigger_area}; the first is the name
  // BindLabel binds. The arguments enter the HTML as they stand.
  return "<div class=\"form-group row mb-1\"><div class=\"" + label_class + "\">${label_" + key +
         "}</div><div class=\"" + widget_class + "\">${" + key + "}</div></div>";
}

std::string qmk_trigger_form::FuzzinessRow(const std::string& label_class) {
  return "<div class=\"form-group row mb-1\"><div class=\"" + label_class +
         "\">${label_trigger_fuzziness}</div><div class=\"col-xs-6\">${trigger_fuzziness}</div>"
         "<div class=\"col-xs-2\">${trigger_fuzziness_value}</div></div>";
}

void qmk_trigger_form::BindObjectRows(webui::WTemplate* form, const std::string& name_key,
                                      const C_Varnex_Shared_OCR_Trigger& trigger,
                                      const std::vector<qmk_trigger_choice>& areas, const std::string& area_label) {
  // The copy is made first because the box below is filled from it and ApplyTo later indexes the
  // same list.
  areas_ = areas;
  name = form->bindNew<webui::WLineEdit>(name_key, trigger.trigger_name);
  // The object name stays the same whatever `name_key` a dialog uses.
  name->setObjectName("trigger_name");
  BindLabel(form, name_key, Loc("Nombre"));
  page = form->bindWidget("trigger_showonpage",
                          Choice(TriggerPageChoices(), TriggerPageLabel(trigger.trigger_showonpage)));
  page->setObjectName("trigger_showonpage");
  BindLabel(form, "trigger_showonpage", Loc("Ejecutar en página"));
  area = form->bindWidget("trigger_area", Choice(areas_, TriggerAreaLabel(trigger.trigger_area)));
  area->setObjectName("trigger_area");
  BindLabel(form, "trigger_area", Loc(area_label));
}

void qmk_trigger_form::BindConditionRows(webui::WTemplate* form, const C_Varnex_Shared_OCR_Trigger& trigger) {
  slider = form->bindNew<webui::WSlider>("trigger_fuzziness");
  slider->setObjectName("trigger_fuzziness");
  slider->resize(webui::WLength(200), webui::WLength(25));
  slider->setTickPosition(webui::TickPosition::TicksAbove);
  slider->setTickInterval(10);
  slider->setMinimum(0);
  slider->setMaximum(5);
  slider->setToolTip(Loc(kFuzzinessTip));
  // The record keeps the level as text: "3" sets 3, while empty or non-numeric text is read as 0.
  slider->setValue(std::atoi(trigger.trigger_fuzziness.c_str()));
  BindLabel(form, "trigger_fuzziness", Loc("Nivel fuziness"));
  // Shows the stored text unchanged, so an empty level is blank here until the slider moves.
  sliderValue =
      form->bindNew<webui::WText>("trigger_fuzziness_value", trigger.trigger_fuzziness, webui::TextFormat::Plain);
  sliderValue->setObjectName("trigger_fuzziness_value");
  sliderValue->setStyleClass("text-end");
  // Connected after setValue, so setting the stored level does not run the handler. The lambda
  // holds `this`, so the form must outlive the slider's signals.
  slider->valueChanged().connect([this](int value) { handle_trigger_fuzziness_changed(value); });
  textExist = form->bindNew<webui::WLineEdit>("trigger_textexist", trigger.trigger_textexist);
  textExist->setObjectName("trigger_textexist");
  BindLabel(form, "trigger_textexist", "OnTextExist");
  regexpExist = form->bindNew<webui::WLineEdit>("trigger_regexpexist", trigger.trigger_regexpexist);
  regexpExist->setObjectName("trigger_regexpexist");
  BindLabel(form, "trigger_regexpexist", "OnRegExpExist");
  wordStart = form->bindNew<webui::WCheckBox>("trigger_wordstart", Loc("Usar solo inicio de la palabra"));
  wordStart->setObjectName("trigger_wordstart");
  // Only the exact text "true" ticks the box, the same spelling ApplyTo writes.
  wordStart->setChecked(trigger.trigger_wordstart == "true");
  // The box carries its own text; the empty label only fills the row's label placeholder.
  BindLabel(form, "trigger_wordstart", "");
}

void qmk_trigger_form::handle_trigger_fuzziness_changed(int value) {
  if (sliderValue) sliderValue->setText(std::to_string(value));
}

// The name line is not copied. The page list is fetched anew here, so it must come in the order it
// had at binding. With no choice in a box, the trigger keeps its present page or area code.
void qmk_trigger_form::ApplyTo(C_Varnex_Shared_OCR_Trigger& trigger, int current_page) const {
  trigger.trigger_textexist = textExist->text();
  trigger.trigger_regexpexist = regexpExist->text();
  trigger.trigger_wordstart = wordStart->isChecked() ? "true" : "false";
  trigger.trigger_fuzziness = std::to_string(slider->value());
  trigger.trigger_showonpage = ChosenCode(page, TriggerPageChoices(), current_page, trigger.trigger_showonpage);
  trigger.trigger_area = ChosenCode(area, areas_, current_page, trigger.trigger_area);
}
