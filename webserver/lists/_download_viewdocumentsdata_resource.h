#pragma once
// The document list's CSV download: each request gives the documents of the current view as a
// new file. It reads the screen on the page's strand; the screen forgets it when it goes.

#include <webui/WResource.h>

class qmk_viewdocuments_app;

class _download_viewdocumentsdata_resource : public webui::WResource {
 public:
  explicit _download_viewdocumentsdata_resource(qmk_viewdocuments_app* screen);
  ~_download_viewdocumentsdata_resource() override;

  void handleRequest(const webui::Http::Request& request, webui::Http::Response& response) override;
  void forget_screen() { screen_ = nullptr; }

 private:
  qmk_viewdocuments_app* screen_;
};
