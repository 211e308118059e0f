/*
 * Holds one process-wide factory for field suggestions behind a mutex, so that sessions on
 * different threads can ask for popups through it.
 */
#include "varn_inputform_popups.h"

#include <webui/WObject.h>

#include <mutex>

namespace {

struct Factory {
  std::mutex mutex;
  varn_field_popup_factory make;
};

Factory& factory() {
  // Created on first use, so registering works even during the static initialisation of another
  // source file.
  static Factory instance;
  return instance;
}

}  // namespace

void varn_register_field_popup(varn_field_popup_factory make) {
  std::lock_guard<std::mutex> lock(factory().mutex);
  factory().make = std::move(make);
}

std::unique_ptr<webui::WObject> varn_create_field_popup(varn_client* client, C_Varnex_Batch* batch,
                                                        varn_inputform* form, varn_user_field_info* field,
                                                        webui::WLineEdit* edit) {
  // The factory is copied under the lock and called after its release, so a slow factory does not
  // block other callers.
  varn_field_popup_factory make;
  {
    std::lock_guard<std::mutex> lock(factory().mutex);
    make = factory().make;
  }
  return make ? make(client, batch, form, field, edit) : nullptr;
}
