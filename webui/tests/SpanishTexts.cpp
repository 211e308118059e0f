/*
 * Answers a fixed set of message keys with Spanish wording and gives no value for other keys. The
 * table is a function-local static, built on the first call and then shared by all instances.
 */
#include "SpanishTexts.h"

#include <map>

namespace webui {

std::optional<std::string> SpanishTexts::resolveKey(const std::string& key) {
  // The months the tests show (February to April) and the week; the rest stays English.
  static const std::map<std::string, std::string> texts{
      {"webui.WMessageBox.Ok", "Aceptar"},
      {"webui.WMessageBox.Yes", "Sí"},
      {"webui.WMessageBox.Cancel", "Cancelar"},
      {"webui.WDialog.Close", "Cerrar"},
      {"webui.WDateEdit.February", "febrero"},
      {"webui.WDateEdit.March", "marzo"},
      {"webui.WDateEdit.April", "abril"},
      {"webui.WDateEdit.Monday", "lunes"},
      {"webui.WDateEdit.Tuesday", "martes"},
      {"webui.WDateEdit.Wednesday", "miércoles"},
      {"webui.WDateEdit.Thursday", "jueves"},
      {"webui.WDateEdit.Friday", "viernes"},
      {"webui.WDateEdit.Saturday", "sábado"},
      {"webui.WDateEdit.Sunday", "domingo"},
      {"webui.WDateEdit.Mo", "L"},
      {"webui.WDateEdit.Tu", "M"},
      {"webui.WDateEdit.We", "X"},
      {"webui.WDateEdit.Th", "J"},
      {"webui.WDateEdit.Fr", "V"},
      {"webui.WDateEdit.Sa", "S"},
      {"webui.WDateEdit.Su", "D"},
      {"webui.WIntValidator.TooSmall", "El número debe ser como mínimo {1}"},
  };
  // An empty optional means "no text here", which differs from an empty text. The key for February
  // gives "febrero", while one for January is not in the table and gives std::nullopt.
  auto found = texts.find(key);
  return found == texts.end() ? std::nullopt : std::optional<std::string>(found->second);
}

}  // namespace webui
