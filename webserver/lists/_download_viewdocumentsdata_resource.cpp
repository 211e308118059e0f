/*
 * Answers a download request in three steps: 404 once the screen pointer is null, 403 when the
 * screen does not permit the download, and otherwise the screen writes the CSV into the response
 * itself.
 */
#include "_download_viewdocumentsdata_resource.h"

#include "qmk_viewdocuments_app.h"

#include <webui/Http/Response.h>

_download_viewdocumentsdata_resource::_download_viewdocumentsdata_resource(qmk_viewdocuments_app* screen)
    : screen_(screen) {
  setTakesSessionLock(true);
}

_download_viewdocumentsdata_resource::~_download_viewdocumentsdata_resource() { beingDeleted(); }

void _download_viewdocumentsdata_resource::handleRequest(const webui::Http::Request&, webui::Http::Response& response) {
  if (!screen_) {
    response.setStatus(404);
    return;
  }
  if (!screen_->MayDownload()) {
    response.setStatus(403);
    response.setMimeType("text/plain; charset=utf-8");
    response.out() << "Forbidden";
    return;
  }
  screen_->write_view_csv(*this, response);
}
