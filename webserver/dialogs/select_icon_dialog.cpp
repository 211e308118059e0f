/*
 * Offers the PNG files of the server's icon folder as a grid of buttons and returns the file name
 * of the one clicked. IconTitles reads the names from disk, IconTable builds the empty scrolling
 * table, and select_icon_dialog fills it and blocks in exec. The local variable selection carries
 * the result: it starts as the current icon and changes only when an icon is clicked.
 */
#include "select_icon_dialog.h"

#include "qmk_loc_current.h"

#include <common/FileListing.h>
#include <common/PathUtils.h>
#include <core/log/CNFLogAv.h>
#include <webui/WContainerWidget.h>
#include <webui/WDialog.h>
#include <webui/WHBoxLayout.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WServer.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableRow.h>

#include <memory>
#include <vector>

namespace {

constexpr int kIconsPerRow = 9;
constexpr const char* kIconFolder = "qmv/icons_o/24x24/";

std::vector<std::string> IconTitles() {
  std::string docroot = webui::WServer::instance() ? webui::WServer::instance()->docRoot() : "";
  // Without a running server or a document root there are no icons, and the dialog opens with an
  // empty grid.
  if (docroot.empty()) return {};
  AddPathSeparator(docroot);
  std::vector<std::string> files;
  ListFiles(docroot + kIconFolder + "*.png", files, false, 0, "", "");
  std::vector<std::string> titles;
  // The extension is taken off here for the tool tips; the caller adds ".png" again for the link
  // and the result.
  for (const std::string& file : files) titles.push_back(GetFileTitlePart(file));
  return titles;
}

webui::WTable* IconTable(webui::WDialog& dialog) {
  auto* layout = dialog.contents()->setLayout(std::make_unique<webui::WHBoxLayout>());
  auto* holder = layout->addWidget(std::make_unique<webui::WContainerWidget>(), 1);
  auto* scroll = holder->addNew<webui::WScrollArea>();
  scroll->setHeight(webui::WLength(300));
  auto owned = std::make_unique<webui::WTable>();
  // The scroll area takes ownership below; this pointer stays for the styling and for the caller.
  webui::WTable* table = owned.get();
  scroll->setWidget(std::move(owned));
  table->setObjectName("icon_table");
  table->setWidth(webui::WLength(100, webui::LengthUnit::Percentage));
  for (const char* style : {"table-bordered", "table-condensed", "centered"}) table->addStyleClass(style);
  table->setHeaderCount(1);
  table->rowAt(0)->addStyleClass("info");
  return table;
}

}  // namespace

std::string select_icon_dialog(const std::string& current) {
  CNFLogAv log("varn_qmv.exe", "select_icon_dialog");
  webui::WDialog dialog(qmk_loc_current("Iconos"));
  dialog.setObjectName("select_icon_dialog");
  dialog.resize(webui::WLength(640), webui::WLength(480));
  dialog.setMargin(webui::WLength(0));
  // Closing by the button, Enter or Escape therefore gives back the current icon.
  std::string selection = current;
  webui::WTable* table = IconTable(dialog);
  int index = 0;
  for (const std::string& title : IconTitles()) {
    // Fills the rows from left to right: with nine icons a row, index 13 goes to row 1, column 4,
    // both counted from 0.
    auto* button = table->elementAt(index / kIconsPerRow, index % kIconsPerRow)->addNew<webui::WPushButton>();
    button->setIcon(webui::WLink(kIconFolder + title + ".png"));
    button->setToolTip(title);
    button->setObjectName("icon_" + std::to_string(index));
    // The title is copied because the loop's variable is gone by the time of the click. The dialog
    // and selection can be captured by reference, since exec() below keeps this function running
    // until the dialog ends.
    button->clicked().connect([&dialog, &selection, title] {
      selection = title + ".png";
      dialog.accept();
    });
    ++index;
  }
  auto* close = dialog.footer()->addNew<webui::WPushButton>(qmk_loc_current("Cerrar"));
  close->setIcon(webui::WLink("qmv/icons_o/16x16/check.png"));
  close->setObjectName("icon_close");
  close->clicked().connect([&dialog] { dialog.accept(); });
  dialog.contents()->enterPressed().connect([&dialog] { dialog.accept(); });
  dialog.contents()->escapePressed().connect([&dialog] { dialog.reject(); });
  // The result code is not needed: selection already holds the right name, whether the dialog was
  // accepted or rejected.
  dialog.exec();
  return selection;
}
