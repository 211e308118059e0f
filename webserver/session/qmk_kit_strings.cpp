/*
 * Supplies Spanish wording for the texts that the web kit shows by itself. For a key, resolveKey
 * looks at the session's language, finds the Spanish text in a fixed table and sends it through
 * qmk_loc, as the program does with its own texts. The table is shared by the sessions of the
 * process, while the language comes from the application that the object refers to.
 */
#include "qmk_kit_strings.h"

#include "qmk_app.h"
#include "qmk_loc.h"

#include <map>

namespace {

// The Spanish text of each of the kit's keys ("webui.<class>.<name>").
const std::map<std::string, std::string>& SpanishTexts() {
  // Built on the first call and const from then on, so sessions on different threads can read it
  // without a lock. The keys must match the kit's spelling exactly, including case. A "{1}" in a
  // text is a placeholder that passes through here unfilled, so a changed wording has to keep it.
  static const std::map<std::string, std::string> texts{
      {"webui.WMessageBox.Ok", "Aceptar"},
      {"webui.WMessageBox.Yes", "Sí"},
      {"webui.WMessageBox.YesToAll", "Sí a todo"},
      {"webui.WMessageBox.Retry", "Reintentar"},
      {"webui.WMessageBox.No", "No"},
      {"webui.WMessageBox.NoToAll", "No a todo"},
      {"webui.WMessageBox.Abort", "Anular"},
      {"webui.WMessageBox.Ignore", "Omitir"},
      {"webui.WMessageBox.Cancel", "Cancelar"},
      {"webui.WDialog.Close", "Cerrar"},
      {"webui.WSplitButton.Menu", "menú"},
      {"webui.WDateEdit.January", "enero"},
      {"webui.WDateEdit.February", "febrero"},
      {"webui.WDateEdit.March", "marzo"},
      {"webui.WDateEdit.April", "abril"},
      {"webui.WDateEdit.May", "mayo"},
      {"webui.WDateEdit.June", "junio"},
      {"webui.WDateEdit.July", "julio"},
      {"webui.WDateEdit.August", "agosto"},
      {"webui.WDateEdit.September", "septiembre"},
      {"webui.WDateEdit.October", "octubre"},
      {"webui.WDateEdit.November", "noviembre"},
      {"webui.WDateEdit.December", "diciembre"},
      {"webui.WDateEdit.Monday", "lunes"},
      {"webui.WDateEdit.Tuesday", "martes"},
      {"webui.WDateEdit.Wednesday", "miércoles"},
      {"webui.WDateEdit.Thursday", "jueves"},
      {"webui.WDateEdit.Friday", "viernes"},
      {"webui.WDateEdit.Saturday", "sábado"},
      {"webui.WDateEdit.Sunday", "domingo"},
      // The letters of Spanish calendars; X for miércoles, as M is martes.
      {"webui.WDateEdit.Mo", "L"},
      {"webui.WDateEdit.Tu", "M"},
      {"webui.WDateEdit.We", "X"},
      {"webui.WDateEdit.Th", "J"},
      {"webui.WDateEdit.Fr", "V"},
      {"webui.WDateEdit.Sa", "S"},
      {"webui.WDateEdit.Su", "D"},
      {"webui.WValidator.Blank", "Este campo no puede estar vacío"},
      {"webui.WIntValidator.NotAnInteger", "Debe ser un número entero."},
      {"webui.WIntValidator.TooSmall", "El número debe ser como mínimo {1}"},
      {"webui.WIntValidator.TooLarge", "El número debe ser como máximo {1}"},
      {"webui.WLengthValidator.TooShort", "El texto debe tener al menos {1} caracteres"},
      {"webui.WLengthValidator.TooLong", "El texto no puede tener más de {1} caracteres"},
      {"webui.WRegExpValidator.Invalid", "Valor no válido"},
      {"webui.connection.Offline",
       "No se puede conectar con el servidor. Lo que escriba se guarda y se enviará cuando responda."},
      {"webui.connection.Unsent",
       "El servidor ya no conoce esta página: lo hecho desde que dejó de responder no se ha podido enviar. "
       "Vuelva a cargar la página."},
      {"webui.page.Invalid", "Esta página ya no es válida. Vuelva a cargarla."},
  };
  return texts;
}

}  // namespace

// An empty optional means that this object has no text for the key. It is returned both for a
// session in another language and for a key that the table lacks, so a key added to the kit does
// not end as an empty label in a Spanish session.
std::optional<std::string> qmk_kit_strings::resolveKey(const std::string& key) {
  // The kit's own English texts are the English ones ("Ok", where the table's "Aceptar" is
  // "OK" for the program's own buttons), so only a Spanish session replaces them.
  if (app_.get_UI_LANGUAGE() != "spanish") return std::nullopt;
  auto found = SpanishTexts().find(key);
  if (found == SpanishTexts().end()) return std::nullopt;
  // The table's text serves as the key for qmk_loc: "webui.WMessageBox.Cancel" gives "Cancelar",
  // and what qmk_loc returns for "Cancelar" is shown.
  return qmk_loc(app_, found->second);
}
