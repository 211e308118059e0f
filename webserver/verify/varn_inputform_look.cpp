/*
 * Wraps the decoration calls the form's parts share, so that border style, thickness and font
 * weight are fixed here and callers choose only the widget, colour or cursor.
 */
#include "varn_inputform_look.h"

#include <webui/WBorder.h>
#include <webui/WFont.h>
#include <webui/WWidget.h>

void varn_inputform_look::SetBorder(webui::WWidget& widget, const webui::WColor& color) {
  widget.decorationStyle().setBorder(webui::WBorder(webui::BorderStyle::Solid, webui::BorderWidth::Thin, color));
}

void varn_inputform_look::SetBackground(webui::WWidget& widget, const webui::WColor& color) {
  widget.decorationStyle().setBackgroundColor(color);
}

void varn_inputform_look::SetCursor(webui::WWidget& widget, webui::Cursor cursor) {
  widget.decorationStyle().setCursor(cursor);
}

void varn_inputform_look::SetBold(webui::WWidget& widget) {
  // Starts from a new font with only the weight set, not from the widget's current one.
  webui::WFont font;
  font.setWeight(webui::FontWeight::Bold);
  widget.decorationStyle().setFont(font);
}
