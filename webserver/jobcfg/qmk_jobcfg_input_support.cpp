/*
 * Looks up the input page's texts for the running application and shows its refusal message;
 * values reach a text through InputLocWith, which escapes them first.
 */
#include "qmk_jobcfg_input_support.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <webui/WMessageBox.h>

#include <common/HtmlEscape.h>

std::string InputLoc(const std::string& text) { return qmk_loc(*qmk_app::instance(), text); }

std::string InputLocWith(const std::string& text, const std::string& value) {
  std::string message = InputLoc(text);
  // Replaces the first %s; a text without one is returned unchanged.
  const size_t at = message.find("%s");
  if (at != std::string::npos) message.replace(at, 2, HtmlEscaped(value));
  return message;
}

void RefuseInputValue(const std::string& text) {
  webui::WMessageBox::show(InputLoc("Error"), InputLocWith("El valor '%s' no es válido", text),
                           webui::StandardButton::Ok);
}
