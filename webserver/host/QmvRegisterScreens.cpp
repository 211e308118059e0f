#include "QmvRegisterScreens.h"

void QmvRegisterScreens() {
  // Each screen folder adds its qmk_register_screen calls here; a slot without a factory
  // shows "Pantalla no disponible." under the header.
}
