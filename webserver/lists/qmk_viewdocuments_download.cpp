// The document list's CSV download: the right at every request and the file of the view as it
// stands, read on a connection of its own while the page stays live.

#include "qmk_viewdocuments_app.h"

#include "_download_viewdocumentsdata_resource.h"
#include "varn_docview_csv.h"

#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>

#include <common/CodePageText.h>
#include <core/db/DbConnection.h>
#include <core/db/DbTime.h>
#include <core/users/qmv_user.h>
#include <webui/Http/Response.h>
#include <webui/WLink.h>
#include <webui/WPushButton.h>

#include <ctime>

namespace {

// Ties the CSV export to the screen: AttachDownload gives the button a resource holding a pointer
// to this screen, and ForgetDownload makes the resource drop it. write_view_csv names the file,
// builds the same query input as the table and hands the response a source that yields the body
// chunk by chunk.
qmk_app& App() { return *qmk_app::instance(); }

}  // namespace

// An unset parameter reads as empty and refuses; other than an administrator, a user needs exactly
// "1".
bool qmk_viewdocuments_app::MayDownload() const {
  return IsAdministrator() || App().user().get_param_value("perms.docstab.downloaddata", "") == "1";
}

void qmk_viewdocuments_app::AttachDownload() {
  if (!download_button) return;
  download_resource_ = std::make_shared<_download_viewdocumentsdata_resource>(this);
  webui::WLink link(download_resource_);
  link.setTarget(webui::LinkTarget::NewWindow);
  download_button->setLink(link);
}

void qmk_viewdocuments_app::ForgetDownload() {
  if (download_resource_) static_cast<_download_viewdocumentsdata_resource&>(*download_resource_).forget_screen();
}

int qmk_viewdocuments_app::write_view_csv(webui::WResource& resource, webui::Http::Response& response) {
  const std::tm now = NowLocalTm();
  char name[64];
  // The expanded name takes 31 characters with a four-digit year, well within the 64 bytes.
  std::strftime(name, sizeof name, "vx_data_%Y-%m-%d %H:%M:%S.csv", &now);
  resource.suggestFileName(name, webui::ContentDisposition::Attachment);
  response.setMimeType("text/csv");
  std::string regex_filter;
  varn_docview_query_input input;
  if (!current_job.empty()) {
    input = QueryInput(regex_filter);
    batch_name_filter = regex_filter;
  }
  auto source = std::make_shared<varn_docview_csv_source>(App().client().db().settings(), view_, std::move(input),
                                                          regex_filter, kDefaultCodePage);
  if (current_job.empty()) {  // no job, no rows: the header alone
    std::string header;
    (*source)(header);
    response.out() << header;
    return 1;
  }
  // The lambda's shared_ptr keeps the source alive after this method returns, for as long as the
  // response still pulls chunks.
  response.setBodySource([source](std::string& chunk) { return (*source)(chunk); });
  return 1;
}
