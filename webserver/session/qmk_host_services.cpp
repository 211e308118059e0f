/*
 * Creates the process-wide services object on the first call, thread-safely.
 */
#include "qmk_host_services.h"

qmk_host_services& qmk_host() {
  static qmk_host_services services;
  return services;
}
