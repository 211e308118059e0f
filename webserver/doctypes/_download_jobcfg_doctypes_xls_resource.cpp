/*
 * Answers a download request with the header list as CSV. handleRequest takes the chosen periods,
 * turns them into a WHERE clause, lets write_xls_headers_csv collect the whole text in memory and
 * sends it converted to the code page. When no connection can be had or the query fails, the file
 * still holds the header line.
 */
#include "_download_jobcfg_doctypes_xls_resource.h"

#include <common/CodePageText.h>
#include <core/db/DbError.h>
#include <core/db/DbPool.h>
#include <core/db/DbTime.h>
#include <core/db/qmk_recordset.h>
#include <core/log/CNFLogAv.h>

#include <ctime>
#include <stdexcept>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";

std::string FileName() {
  const std::tm now = NowLocalTm();
  char name[64];
  // The pattern gives 31 characters for a four-digit year, which fits the buffer of 64 with its
  // end mark.
  std::strftime(name, sizeof name, "vx_data_%Y-%m-%d %H:%M:%S.csv", &now);
  return name;
}

// The text in the code page; an unknown code page falls back to the default one, and the
// characters the code page cannot hold are counted in the trace.
std::string Encoded(const std::string& text, const std::string& code_page) {
  CNFLogAv log(kTraceModule, "_download_jobcfg_doctypes_xls_resource::handleRequest");
  CodePageText encoded;
  try {
    encoded = ToCodePage(text, code_page);
  } catch (const std::invalid_argument&) {
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, "unknown code page " + code_page + ", using " + kDefaultCodePage);
    encoded = ToCodePage(text, kDefaultCodePage);
  }
  if (encoded.replaced > 0)
    log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation,
               std::to_string(encoded.replaced) + " characters written as \"?\" in the spreadsheet headers' download");
  // A member of a local is not moved by a plain return, so the explicit move spares a copy of the
  // whole file.
  return std::move(encoded.bytes);
}

}  // namespace

_download_jobcfg_doctypes_xls_resource::_download_jobcfg_doctypes_xls_resource(
    DbSettings settings, std::shared_ptr<const qmk_doctypes_xls_periods> periods, std::vector<std::string> header,
    std::string code_page)
    : settings_(std::move(settings)),
      periods_(std::move(periods)),
      header_(std::move(header)),
      code_page_(std::move(code_page)) {}

// Has to run here, while settings_, periods_ and the other members that handleRequest reads on an
// HTTP thread still exist. By the time the base destructor runs they are gone.
_download_jobcfg_doctypes_xls_resource::~_download_jobcfg_doctypes_xls_resource() { beingDeleted(); }

void _download_jobcfg_doctypes_xls_resource::handleRequest(const webui::Http::Request&,
                                                           webui::Http::Response& response) {
  // Read once at the start, so a period changed on the page meanwhile does not alter this file.
  const auto [created, modified] = periods_->Get();
  const qmk_xls_where where = qmk_xls_where_clause(created, modified, NowLocalTm());
  std::string text;
  try {
    // Borrowing inside the try also covers a failed connection. The handler below assigns the text
    // anew, which drops rows collected before an exception.
    write_xls_headers_csv(DbPool::Shared(settings_)->Borrow(), where, header_, text);
  } catch (const std::exception& error) {
    CNFLogAv log(kTraceModule, "_download_jobcfg_doctypes_xls_resource::handleRequest");
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, std::string("no connection for the download: ") + error.what());
    text = qmk_xls_csv_line(header_);
  }
  suggestFileName(FileName(), webui::ContentDisposition::Attachment);
  response.setMimeType("text/csv");
  response.out() << Encoded(text, code_page_);
}

int write_xls_headers_csv(DbLease lease, const qmk_xls_where& where, const std::vector<std::string>& header,
                          std::string& text) {
  // Assigned before the query runs, so that a failed select leaves the header line behind;
  // whatever text held before is lost.
  text = qmk_xls_csv_line(header);
  qmk_recordset query(std::move(lease));
  // The bound values and the statement must come from the same where object, and the binding
  // precedes the select.
  qmk_xls_bind(query, where);
  if (!query.do_select(qmk_xls_headers_query(where))) {
    CNFLogAv log(kTraceModule, "_download_jobcfg_doctypes_xls_resource::write_xls_headers_csv");
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, query.last_error());
    return 0;
  }
  // The six values have to keep the order of the column titles, which the caller supplies ready
  // made in header.
  for (; !query.is_eof(); query.move_next())
    text += qmk_xls_csv_line({query.get_val_string("SVKEY"), query.get_val_string("header_text"),
                              query.get_val_string("name"), query.get_val_string("version"),
                              qmk_xls_csv_date(query.get_val_date("created")),
                              qmk_xls_csv_date(query.get_val_date("updated"))});
  query.close();
  return 1;
}
