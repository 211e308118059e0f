// qmk_usage_stats2: the two CSV downloads of administrators — the report's records and the
// totals behind the chart. Both run on the page's strand; the records are then read piece by
// piece on a connection of their own.
#include "_download_reports2_2_xls_resource.h"
#include "_download_reports2_xls_resource.h"
#include "qmk_report_csv_source.h"
#include "qmk_usage_stats2.h"
#include "qmk_usage_stats2_support.h"

#include <webserver/session/qmk_admin_check.h>

#include <common/CsvText.h>
#include <core/db/DbLease.h>
#include <core/db/DbTime.h>
#include <core/users/qmv_user.h>
#include <webui/ItemValue.h>
#include <webui/WPushButton.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>
#include <webui/WToolBar.h>

#include <ctime>
#include <iostream>

using qmk_report_screen::App;
using qmk_report_screen::Loc;

namespace {

// These eleven names fix the column order of the records file. They are written as they stand,
// without translation.
constexpr const char* kReportHeader[] = {"Name",        "Date", "Activity", "Job",      "Batch", "Document type",
                                         "Description", "Code", "Seconds",  "Obj type", "Obj id"};

// The translated text with its "%d" filled.
std::string Numbered(const char* text, int number) {
  std::string filled = Loc(text);
  // Only the first "%d" is replaced, so "Informe %d" with 2 becomes "Informe 2". A translation
  // without the mark is left unchanged.
  if (const auto at = filled.find("%d"); at != std::string::npos) filled.replace(at, 2, std::to_string(number));
  return filled;
}

// The expanded pattern has to fit in 127 characters plus the terminator.
std::string LocalFileName(const char* pattern) {
  const std::tm now = NowLocalTm();
  char name[128];
  std::strftime(name, sizeof name, pattern, &now);
  return name;
}

}  // namespace

// For other users both resources and both buttons stay null, which ForgetDownloads allows for.
// This only decides what is shown; StartDownload checks the rights again for each request.
void qmk_usage_stats2::AddDownloadButtons(webui::WToolBar& bar) {
  if (!User().IsAdministrator()) return;
  report_download = std::make_shared<_download_reports2_xls_resource>(this);
  totals_download = std::make_shared<_download_reports2_2_xls_resource>(this);
  download_report_button = AddDownloadButton(bar, 1, report_download);
  download_totals_button = AddDownloadButton(bar, 2, totals_download);
}

webui::WPushButton* qmk_usage_stats2::AddDownloadButton(webui::WToolBar& bar, int number,
                                                        std::shared_ptr<webui::WResource> resource) {
  bar.addSeparator();
  auto button = std::make_unique<webui::WPushButton>(Numbered("Informe %d", number));
  button->setObjectName("report_download_" + std::to_string(number));
  button->setToolTip(Numbered("Descargar informe %d", number));
  button->setIcon(webui::WLink("qmv/icons_o/16x16/download.png"));
  // A negative tab index takes the button out of the keyboard's tab order.
  button->setTabIndex(-1);
  webui::WLink link(std::move(resource));
  // A separate window keeps the download from replacing the running page.
  link.setTarget(webui::LinkTarget::NewWindow);
  button->setLink(link);
  return bar.addButton(std::move(button));
}

// The casts rely on AddDownloadButtons having stored exactly these two types.
void qmk_usage_stats2::ForgetDownloads() {
  if (report_download) static_cast<_download_reports2_xls_resource&>(*report_download).forget_screen();
  if (totals_download) static_cast<_download_reports2_2_xls_resource&>(*totals_download).forget_screen();
}

// On false the 403 answer is already complete, so the caller must not write a body after it.
bool qmk_usage_stats2::StartDownload(webui::WResource& resource, const char* pattern, webui::Http::Response& response) {
  if (!qmk_is_current_administrator(App())) {
    response.setStatus(403);
    response.setMimeType("text/plain; charset=utf-8");
    response.out() << "Forbidden";
    return false;
  }
  resource.suggestFileName(LocalFileName(pattern), webui::ContentDisposition::Attachment);
  response.setMimeType("text/csv");
  return true;
}

// Writes the records in two stages: the filter, the order and the opened source are fixed here,
// and the rows follow in pieces through the body source.
int qmk_usage_stats2::write_report_csv(webui::Http::Response& response) {
  std::string head = kCsvByteOrderMark;
  head += CsvLine({std::begin(kReportHeader), std::end(kReportHeader)});
  const qmk_report_filter filter = CurrentFilter();
  // With no activity chosen there is nothing to query, so the file holds only the header line.
  if (ChosenActivities(filter).empty()) {
    response.out() << head;
    return 0;
  }
  // Only the connection settings are taken from the session's lease. The sort column and direction
  // come from the table, so the file follows the order on screen.
  auto source =
      std::make_shared<qmk_report_csv_source>(App().client().db().settings(), filter, report_view->sortColumn(),
                                              report_view->sortOrder() == webui::SortOrder::Descending);
  try {
    // Opening comes before any output, so that a failure can still be answered with status 500;
    // once the header has been sent, the status can no longer change.
    source->Open();
  } catch (const std::exception& error) {
    App().ReportDbError("qmk_usage_stats2::write_report_csv", "qmv_user_activity_view2", error.what());
    response.setStatus(500);
    response.setMimeType("text/plain; charset=utf-8");
    response.out() << "The report could not be read";
    return 0;
  }
  // The flag is shared because the callback may be copied, and all copies must agree on whether
  // the header has gone out. The callback does not capture the screen, so it does not depend on
  // the screen still existing.
  auto first = std::make_shared<bool>(true);
  response.setBodySource([source, first, head](std::string& chunk) {
    if (*first) {
      *first = false;
      // The first call delivers only the byte order mark and the header, and returns true to be
      // called again for the records.
      chunk = head;
      return true;
    }
    return (*source)(chunk);
  });
  return 1;
}

// Writes the model behind the chart without a new query, so the file shows the totals as last
// drawn, even if the panels have changed since.
int qmk_usage_stats2::write_totals_csv(webui::Http::Response& response) {
  std::string text = kCsvByteOrderMark + CsvField(Loc("Date")) + ";";
  // The map's order is also the one in which PopulateChart numbered the columns, so the names
  // stand above their own totals.
  for (const auto& [name, value] : selected_activities) text += CsvField(name) + ";";
  text += "\n";
  // Column 0, the time bucket, comes first in each row and falls under the date heading.
  for (int row = 0; totals_model && row < totals_model->rowCount(); ++row) {
    std::vector<std::string> cells;
    for (int column = 0; column < totals_model->columnCount(); ++column)
      cells.push_back(webui::asString(totals_model->data(totals_model->index(row, column))));
    text += CsvLine(cells);
  }
  response.out() << text;
  return 1;
}
