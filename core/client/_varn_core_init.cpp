/*
 * Runs sodium_init once in a static initialiser and returns the stored outcome afterwards.
 */
#include "_varn_core_init.h"

#include "log/CoreLog.h"

#include <sodium.h>

int _varn_core_init::initvarncore() {
  static const int ready = sodium_init() >= 0 ? 1 : 0;
  if (!ready) LogCoreError("_varn_core_init::initvarncore", "libsodium could not be initialised");
  return ready;
}
