#include "WLocale.h"

#include "WApplication.h"

namespace webui {

WLocale WLocale::currentLocale() {
  const WApplication* application = WApplication::instance();
  return application ? application->environment().locale() : WLocale();
}

}  // namespace webui
