#pragma once
// The CSV download of the spreadsheet types page: the header list under the periods chosen
// on the page at the time of the request, read on a connection of the process's pool (never
// the session's: the request runs on an HTTP thread) and written in an 8-bit code page.

#include "qmk_jobcfg_doctypes_xls.h"

#include <core/db/DbLease.h>
#include <core/db/DbSettings.h>
#include <webui/WResource.h>

#include <string>
#include <vector>

class _download_jobcfg_doctypes_xls_resource : public webui::WResource {
 public:
  // `header` is the translated first line's values; `code_page` an iconv name.
  _download_jobcfg_doctypes_xls_resource(DbSettings settings, std::shared_ptr<const qmk_doctypes_xls_periods> periods,
                                         std::vector<std::string> header, std::string code_page);
  ~_download_jobcfg_doctypes_xls_resource() override;

  void handleRequest(const webui::Http::Request& request, webui::Http::Response& response) override;

 private:
  const DbSettings settings_;
  const std::shared_ptr<const qmk_doctypes_xls_periods> periods_;
  const std::vector<std::string> header_;
  const std::string code_page_;
};

// Writes the file's text (UTF-8): the header line, then one line per header of the list under
// the WHERE clause. Nonzero when the query ran (the header line alone otherwise).
int write_xls_headers_csv(DbLease lease, const qmk_xls_where& where, const std::vector<std::string>& header,
                          std::string& text);
