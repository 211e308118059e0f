/*
 * Translates between the codes a trigger stores and the labels shown for them, using three fixed
 * tables that the lookups search from the top. A label lookup returns the caller's fallback for an
 * unknown text, while a code lookup returns an empty string. The current page is the special case:
 * its table entry is a marker, and the stored code is the negated page number.
 */
#include "qmk_trigger_codes.h"

namespace {

// Never handed out by TriggerPageCode as such: with page 5 on screen the marker is replaced by -5.
constexpr int kCurrentPage = -1;  // stands for minus the page on screen

}  // namespace

const std::vector<qmk_trigger_choice>& TriggerPageChoices() {
  static const std::vector<qmk_trigger_choice> choices = {
      {"Primera", 0}, {"Última", 1}, {"Actual", kCurrentPage}, {"Todas", 99999}, {"Primera y última", 88888}};
  return choices;
}

// The order is the display order and does not follow the codes: "Toda la página" has code 1 but
// comes last. Convert through the code, not through the position in the list.
const std::vector<qmk_trigger_choice>& TriggerAreaChoices() {
  static const std::vector<qmk_trigger_choice> choices = {{"Área seleccionada", 0},
                                                          {"Cerca de la palabra", 2},
                                                          {"Área amplia alrededor de la palabra", 3},
                                                          {"Columna página completa", 4},
                                                          {"Toda la página", 1}};
  return choices;
}

const std::vector<qmk_trigger_action>& TriggerActions() {
  static const std::vector<qmk_trigger_action> actions = {
      {"splitfirstpage", "Separar documento (es primera página)"},
      {"splitlastpage", "Separar documento (es última página)"},
      {"splitwhentriggerchangefirstpage", "Separar documento si el trigger cambia (es primera página)"},
      {"splitwhentriggerchangelastpage", "Separar documento si el trigger cambia (es última página)"},
      {"vbscript", "Ejecutar acción VBScript"},
      {"createfieldposlink", "Crear un anclaje para zonas OCR"},
      {"nothing", "No hacer nada"},
      {"hrefline", "Crear línea de referencia horizontal"},
      {"reportsplit", "División de listados"},
      {"hideTrigger", "Ocultar zona"},
      {"deletepage", "Borrar página"},
      {"deletedocument", "Borrar documento"},
      {"flagpage", "Marcar página para ignorar"},
      {"flagdocument", "Marcar documento para ignorar"}};
  return actions;
}

// Negative codes are handled before the search because the table holds just the marker -1; a
// stored -7 would otherwise find no label.
std::string TriggerPageLabel(int code) {
  if (code < 0) return "Actual";
  for (const qmk_trigger_choice& choice : TriggerPageChoices())
    if (choice.code == code) return choice.label;
  return "";
}

// The label must be the untranslated Spanish text, compared exactly. With page 4 on screen
// "Actual" gives -4, while "Todas" gives 99999 whatever the page.
int TriggerPageCode(const std::string& label, int current_page, int fallback) {
  for (const qmk_trigger_choice& choice : TriggerPageChoices())
    if (label == choice.label) return choice.code == kCurrentPage ? -current_page : choice.code;
  return fallback;
}

std::string TriggerAreaLabel(int code) {
  for (const qmk_trigger_choice& choice : TriggerAreaChoices())
    if (choice.code == code) return choice.label;
  return "";
}

int TriggerAreaCode(const std::string& label, int fallback) {
  for (const qmk_trigger_choice& choice : TriggerAreaChoices())
    if (label == choice.label) return choice.code;
  return fallback;
}

std::string TriggerActionLabel(const std::string& code) {
  for (const qmk_trigger_action& action : TriggerActions())
    if (code == action.code) return action.label;
  return "";
}

// Compares with the full untranslated label, so rewording one in the table also changes what
// callers have to pass.
std::string TriggerActionCode(const std::string& label, const std::string& fallback) {
  for (const qmk_trigger_action& action : TriggerActions())
    if (label == action.label) return action.code;
  return fallback;
}

// The first-page test comes first, so page 1 of 1 gives 0 and not 1. Of five pages, page 3 gives
// -3 and page 5 gives 1; a page of zero or less counts as the first.
int ProposedTriggerPage(int page, int count) {
  if (page <= 1) return 0;
  return page == count ? 1 : -page;
}
