#pragma once
// Registers a controller class for its screen-table slot: each dispatch builds a new one
// with its no-argument constructor.

#include "qmk_screen.h"

#include <memory>

template <class Screen>
void qmk_register_screen_class(qmk_screen_slot slot) {
  qmk_register_screen(slot, [] { return std::make_unique<Screen>(); });
}
