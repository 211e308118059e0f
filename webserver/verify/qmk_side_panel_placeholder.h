#pragma once
// Base of the side panels that the workspace places before their own folders build them:
// each keeps what the workspace hands it and shows one line saying the panel is not here.

#include <webui/WContainerWidget.h>
#include <webui/WObject.h>

#include <memory>
#include <string>

class C_Varnex_Batch;
class varn_item;

namespace webui {
class WContainerWidget;
class WWidget;
}  // namespace webui

class qmk_side_panel_placeholder : public webui::WObject {
 public:
  explicit qmk_side_panel_placeholder(std::string name);
  ~qmk_side_panel_placeholder() override;

  // The panel's view; the caller places it and the page owns it.
  std::unique_ptr<webui::WContainerWidget> create_view();
  std::unique_ptr<webui::WContainerWidget> CreateView();

  C_Varnex_Batch* batch = nullptr;
  varn_item* document = nullptr;
  varn_item* page = nullptr;
  std::string field;

 protected:
  void Remember(C_Varnex_Batch* batch, varn_item* document, varn_item* page, const std::string& field);

 private:
  std::string name_;
};
