/*
 * Builds form markup as plain strings; names and texts are inserted exactly as given, so callers
 * must pass what is already valid template markup.
 */
#include "qmk_templates_widgets.h"

std::string qmk_form_row(const std::string& variable, const std::string& content) {
  return "<div class=\"form-group\"><label class=\"control-label col-xs-4\" for=\"${id:" + variable + "}\">${label_" +
         variable + "}</label><div class=\"col-xs-8\">" + (content.empty() ? "${" + variable + "}" : content) +
         "</div></div>";
}

std::string qmk_form_heading(const std::string& text) {
  return "<p class=\"bg-info\"><label><strong>" + text + "</strong></label></p>";
}
