/*
 * Holds one process-wide factory for database-link panels and creates panels from it, with the
 * base panel as fallback when none is set or it returns null.
 */
#include "qmk_dblinks_panel.h"

#include <mutex>

namespace {

struct Factory {
  std::mutex mutex;
  qmk_dblinks_panel_factory make;
};

// Built on first use, so registering during static initialisation works too.
Factory& factory() {
  static Factory instance;
  return instance;
}

}  // namespace

int qmk_dblinks_panel::set_current(const std::string& link, webui::WWidget*, C_Varnex_Batch* batch, varn_item* document,
                                   varn_item* page) {
  Remember(batch, document, page, link);
  return 1;
}

void qmk_register_dblinks_panel(qmk_dblinks_panel_factory make) {
  std::lock_guard<std::mutex> lock(factory().mutex);
  factory().make = std::move(make);
}

std::unique_ptr<qmk_dblinks_panel> qmk_create_dblinks_panel() {
  qmk_dblinks_panel_factory make;
  {
    std::lock_guard<std::mutex> lock(factory().mutex);
    make = factory().make;
  }
  // Called on a copy outside the lock, so a factory that itself registers one cannot deadlock.
  if (make) {
    if (auto panel = make()) return panel;
  }
  return std::make_unique<qmk_dblinks_panel>();
}
