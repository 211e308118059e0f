#pragma once
// The batch server's status page, one per browser page: a toolbar, the server information
// ("/"), the recent status texts ("/view_activity"), today's trace file ("/view_log"); the
// output server stops on "/closeserver", the input server has a Stop button.

#include <webui/WApplication.h>

#include <memory>

struct BatchServerContext;
class C_My_vnclient;
class qmv_user;
class varn_client;

namespace webui {
class WContainerWidget;
class WVBoxLayout;
}  // namespace webui

class varn_webclientapp : public webui::WApplication {
 public:
  varn_webclientapp(const webui::WEnvironment& environment, BatchServerContext& context);
  ~varn_webclientapp() override;

  // The page's own client reads the station configuration again; false when its database
  // cannot be reached (the page is built all the same).
  bool ConnectDatabase();
  void CreateAppView();
  std::unique_ptr<webui::WContainerWidget> CreateToolbar();
  void ViewConfiguration(webui::WVBoxLayout& layout);
  void ViewActivity(webui::WVBoxLayout& layout);
  void ViewLog(webui::WVBoxLayout& layout);
  void ConfirmStopService();

 private:
  varn_client& Client();
  void ShowPath(const std::string& path);
  // A stop asked for by this page: only from this machine, not through a proxy, not started
  // by another site.
  void RequestStop();

  BatchServerContext& context_;
  std::unique_ptr<C_My_vnclient> client_;  // the output and processing servers' pages only
  std::unique_ptr<qmv_user> user_;
};
