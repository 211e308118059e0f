/*
 * Breaks a text into lines at its tags and shows it in a text area that fills a dialog of 80
 * percent of the window.
 */
#include "qmk_dlg_info.h"

#include "qmk_loc_current.h"

#include <webui/WContainerWidget.h>
#include <webui/WPushButton.h>
#include <webui/WTextArea.h>

#include <string_view>

namespace {

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // The search goes on behind the inserted text; otherwise the ">" inside the replacement ">\r\n"
  // would be found again without end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

qmk_dlg_info::qmk_dlg_info(const std::string& title) : webui::WDialog(title) {}

std::string qmk_dlg_info::PrepareText(const std::string& text) {
  // The inner call breaks the line after each ">", the outer one takes back the breaks before a
  // closing tag. A tag a around a tag b with the value 1 gives three lines: a's opening tag, b's
  // opening tag, then 1 with both closing tags.
  return ReplaceAll(ReplaceAll(text, ">", ">\r\n"), "\r\n</", "</");
}

bool qmk_dlg_info::ShowDialog(const std::string& text) {
  resize(webui::WLength(80, webui::WLength::Unit::Percentage), webui::WLength(80, webui::WLength::Unit::Percentage));
  auto* area = contents()->addNew<webui::WTextArea>(PrepareText(text));
  area->setColumns(80);
  area->setRows(25);
  area->setHeight(webui::WLength(100, webui::WLength::Unit::Percentage));
  auto* close = footer()->addNew<webui::WPushButton>(qmk_loc_current("Cerrar"));
  close->setIcon(webui::WLink("qmv/icons_o/24x24/delete.png"));
  close->clicked().connect([this] { reject(); });
  return exec() == webui::DialogCode::Accepted;
}
