#pragma once
// The batch creation screen ("/create_batch", mode 0) and the pre- and post-classification
// screens ("/preclass_batch" 1, "/posclass_batch" 2). For now its view is the heading.

#include <webserver/session/qmk_screen.h>

#include <string>

class qmk_pre_class : public qmk_screen {
 public:
  qmk_pre_class() = default;

  // Builds the screen; zero when the session holds neither a batch creation request nor a
  // batch configuration path.
  int CreateAppView(webui::WVBoxLayout* layout, int mode);
  int BuildView(webui::WVBoxLayout* layout, int mode) override { return CreateAppView(layout, mode); }

  // A request is the job's second text or the typed batch name of the batch creation
  // context, or an open batch's configuration path.
  static bool HoldsBatchRequest(const std::string& job_text, const std::string& batch_name,
                                const std::string& batch_config_path);

 private:
  int mode_ = 0;
};
