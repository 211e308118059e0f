/*
 * Holds one factory per screen slot in a table shared by the process and guarded by a mutex;
 * registering a slot again replaces its factory.
 */
#include "qmk_screen.h"

#include <array>
#include <mutex>

namespace {

struct ScreenFactories {
  std::mutex mutex;
  std::array<qmk_screen_factory, static_cast<size_t>(qmk_screen_slot::count)> factories;
};

ScreenFactories& factories() {
  // Built on first use, so a registration during static initialisation finds it ready.
  static ScreenFactories instance;
  return instance;
}

}  // namespace

void qmk_register_screen(qmk_screen_slot slot, qmk_screen_factory factory) {
  if (slot == qmk_screen_slot::count) return;
  auto& table = factories();
  std::lock_guard lock(table.mutex);
  table.factories[static_cast<size_t>(slot)] = std::move(factory);
}

std::unique_ptr<qmk_screen> qmk_create_screen(qmk_screen_slot slot) {
  if (slot == qmk_screen_slot::count) return nullptr;
  qmk_screen_factory factory;
  {
    auto& table = factories();
    std::lock_guard lock(table.mutex);
    factory = table.factories[static_cast<size_t>(slot)];
  }
  // Called on a copy after the lock is released, so a screen's constructor can use this table
  // without deadlocking.
  return factory ? factory() : nullptr;
}
