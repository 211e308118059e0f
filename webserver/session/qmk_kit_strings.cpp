#include "qmk_kit_strings.h"

#include "qmk_app.h"
#include "qmk_loc.h"

#include <map>

std::optional<std::string> qmk_kit_strings::resolveKey(const std::string& key) {
  // Only the texts the session's translation table holds; the kit keeps English for the rest.
  static const std::map<std::string, std::string> kSpanishTexts{
      {"Wt.WMessageBox.Ok", "Aceptar"},      {"Wt.WMessageBox.Yes", "Sí"},   {"Wt.WMessageBox.No", "No"},
      {"Wt.WMessageBox.Cancel", "Cancelar"}, {"Wt.WDialog.Close", "Cerrar"},
  };
  // The kit's own English texts are the English ones ("Ok", where the table's "Aceptar" is
  // "OK" for the program's own buttons), so only a Spanish session replaces them.
  if (app_.get_UI_LANGUAGE() != "spanish") return std::nullopt;
  auto found = kSpanishTexts.find(key);
  if (found == kSpanishTexts.end()) return std::nullopt;
  return qmk_loc(app_, found->second);
}
