#pragma once
// The table of job pages: each page kind of the job tree has at most one factory, which the
// page's own folder registers at start-up, so the job list links against none of the pages.
// A page is a controller without a parent; its layout goes into a container of its own in
// the job list's page area, and deleting the page's container removes the layout.

#include "varn_jobscfg_tree.h"

#include <functional>
#include <memory>
#include <string>

class C_Varnex_Job;
namespace webui {
class WVBoxLayout;
}

// What the job list hands to a page: the loaded job (null before a job is chosen), the job
// key of the tree and the job's id.
struct qmk_jobcfg_page_args {
  C_Varnex_Job* job = nullptr;
  std::string job_key;
  std::string job_id;
};

// An open page, whatever its class: it builds its layout once.
class qmk_jobcfg_open_page {
 public:
  virtual ~qmk_jobcfg_open_page() = default;
  virtual std::unique_ptr<webui::WVBoxLayout> CreateLayoutView() = 0;
};

using qmk_jobcfg_page_factory = std::function<std::unique_ptr<qmk_jobcfg_open_page>(const qmk_jobcfg_page_args&)>;

// Registers the page of a kind (once, before serving).
void qmk_register_jobcfg_page(varn_jobscfg_tree::job_cfg_item item, qmk_jobcfg_page_factory factory);

// The page of the kind; for a kind of the tree whose page is not there yet, a page with the
// item's text and "Pantalla en preparación."; null for any other kind.
std::unique_ptr<qmk_jobcfg_open_page> qmk_create_jobcfg_page(int item, const qmk_jobcfg_page_args& args);

// A page class as an open page: Page is made from the arguments by `make` and kept.
template <class Page>
class qmk_jobcfg_page_holder : public qmk_jobcfg_open_page {
 public:
  explicit qmk_jobcfg_page_holder(std::unique_ptr<Page> page) : page_(std::move(page)) {}
  std::unique_ptr<webui::WVBoxLayout> CreateLayoutView() override { return page_->CreateLayoutView(); }
  Page& page() { return *page_; }

 private:
  std::unique_ptr<Page> page_;
};
