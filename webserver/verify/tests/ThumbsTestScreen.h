#pragma once
// A test-only screen in the dashboard's slot of the thumbnails test server: the signed-in
// user's own fixture batch ("Lote_<user>") in the thumbnail strip and the selected page in
// the page image view, with buttons for the strip's selection operations, the view's zooms
// and saving the batch, and texts that report the selection and the view's state.

#include <webserver/session/qmk_screen.h>

#include <memory>

namespace webui {
class WText;
}

class C_Varnex_Batch;
class WImageThumb;
class qmk_app;
class varn_batch_docs_thumb_big;
class varn_img_view;

class ThumbsTestScreen : public qmk_screen {
 public:
  ThumbsTestScreen();
  ~ThumbsTestScreen() override;

  int BuildView(webui::WVBoxLayout* layout, int argument) override;

 private:
  void ShowPage(WImageThumb* thumb);
  void ReportSelection(const std::string& what);
  void ReportView();

  qmk_app& app_;
  std::unique_ptr<C_Varnex_Batch> batch_;
  std::unique_ptr<varn_batch_docs_thumb_big> strip_;
  varn_img_view* view_ = nullptr;
  webui::WText* report_ = nullptr;
  webui::WText* view_state_ = nullptr;
};
