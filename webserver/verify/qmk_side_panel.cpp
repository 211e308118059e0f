/*
 * Keeps a process-wide table of panel factories, one slot per kind, guarded by one mutex. The base
 * panel stands in when a slot is empty or its factory returns null: it remembers what set_current
 * is given and shows one line of text.
 */
#include "qmk_side_panel.h"

#include <webserver/dialogs/qmk_loc_current.h>

#include <webui/WContainerWidget.h>
#include <webui/WText.h>

#include <array>
#include <mutex>

namespace {

struct Factories {
  std::mutex mutex;
  // The enumerator count comes last and so gives the table its size; used as a kind it would index
  // one past the end.
  std::array<qmk_side_panel_factory, static_cast<size_t>(qmk_side_panel_kind::count)> table;
};

Factories& factories() {
  static Factories instance;
  return instance;
}

}  // namespace

qmk_side_panel::qmk_side_panel(std::string name) : name_(std::move(name)) {}

qmk_side_panel::~qmk_side_panel() = default;

std::unique_ptr<webui::WContainerWidget> qmk_side_panel::create_view() {
  auto view = std::make_unique<webui::WContainerWidget>();
  view->setObjectName(name_);
  view->addNew<webui::WText>(qmk_loc_current("Panel no disponible."), webui::TextFormat::Plain);
  return view;
}

int qmk_side_panel::set_current(qmk_indexview_app*, const std::string& new_field, C_Varnex_Batch* new_batch,
                                varn_item* new_document, varn_item* new_page) {
  Remember(new_batch, new_document, new_page, new_field);
  // The values are already stored when this returns 0, so a null batch or document replaces the
  // earlier one.
  return new_batch && new_document ? 1 : 0;
}

void qmk_side_panel::SetDocumentType(C_Varnex_Shared_Type*, varn_item*) {}

void qmk_side_panel::Remember(C_Varnex_Batch* new_batch, varn_item* new_document, varn_item* new_page,
                              const std::string& new_field) {
  batch = new_batch;
  document = new_document;
  page = new_page;
  field = new_field;
}

void qmk_register_side_panel(qmk_side_panel_kind kind, qmk_side_panel_factory factory) {
  std::lock_guard<std::mutex> lock(factories().mutex);
  factories().table[static_cast<size_t>(kind)] = std::move(factory);
}

std::unique_ptr<qmk_side_panel> qmk_create_side_panel(qmk_side_panel_kind kind, const std::string& name) {
  // The factory is copied under the lock and called after its release, so one that registers or
  // creates a panel itself does not deadlock on the non-recursive mutex.
  qmk_side_panel_factory factory;
  {
    std::lock_guard<std::mutex> lock(factories().mutex);
    factory = factories().table[static_cast<size_t>(kind)];
  }
  if (factory) {
    if (auto panel = factory()) return panel;
  }
  return std::make_unique<qmk_side_panel>(name);
}
