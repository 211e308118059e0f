/*
 * Draws a textarea element from the stored text and size, and takes the submitted value back into
 * the same text.
 */
#include "WTextArea.h"

#include "HtmlEscape.h"

namespace webui {

void WTextArea::setText(const std::string& text) {
  if (text_ == text) return;
  text_ = text;
  repaint();
}

void WTextArea::setColumns(int columns) {
  columns_ = columns;
  repaint();
}

void WTextArea::setRows(int rows) {
  rows_ = rows;
  repaint();
}

// Only the first value counts; an empty list keeps the current text.
void WTextArea::setFormData(const std::vector<std::string>& values) {
  if (!values.empty()) text_ = values.front();
}

void WTextArea::render(std::string& out) const {
  std::string extra = " cols=\"" + std::to_string(columns_) + "\" rows=\"" + std::to_string(rows_) + "\"";
  addControlAttributes(extra, true);
  openTag(out, "textarea", extra);
  // Escaping keeps a text containing "</textarea>" from ending the element early.
  appendEscaped(out, text_);
  out += "</textarea>";
}

}  // namespace webui
