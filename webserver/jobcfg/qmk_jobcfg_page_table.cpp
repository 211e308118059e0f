#include "qmk_jobcfg_page_table.h"

#include <webserver/session/qmk_screen_in_preparation.h>

#include <webui/WVBoxLayout.h>

#include <map>

namespace {

// Created at first use, so registrations that run during static initialization of other files find
// it ready.
std::map<int, qmk_jobcfg_page_factory>& Factories() {
  static std::map<int, qmk_jobcfg_page_factory> factories;
  return factories;
}

// The stand-in of a page still to come: the item's text and "Pantalla en preparación.".
class qmk_jobcfg_page_in_preparation : public qmk_jobcfg_open_page {
 public:
  explicit qmk_jobcfg_page_in_preparation(const char* title) : title_(title) {}
  std::unique_ptr<webui::WVBoxLayout> CreateLayoutView() override {
    auto layout = std::make_unique<webui::WVBoxLayout>();
    qmk_add_screen_in_preparation(layout.get(), title_);
    layout->addStretch(1);
    return layout;
  }

 private:
  std::string title_;
};

}  // namespace

void qmk_register_jobcfg_page(varn_jobscfg_tree::job_cfg_item item, qmk_jobcfg_page_factory factory) {
  // A second registration of the same kind replaces the first.
  Factories()[item] = std::move(factory);
}

std::unique_ptr<qmk_jobcfg_open_page> qmk_create_jobcfg_page(int item, const qmk_jobcfg_page_args& args) {
  auto found = Factories().find(item);
  if (found != Factories().end()) return found->second(args);
  const varn_jobscfg_tree::PageItem* page = varn_jobscfg_tree::FindPageItem(item);
  if (!page) return nullptr;
  return std::make_unique<qmk_jobcfg_page_in_preparation>(page->text);
}
