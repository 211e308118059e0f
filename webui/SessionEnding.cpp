/*
 * Folds three signs of an ending into one answer, guarding null first.
 */
#include "SessionEnding.h"

#include "WApplication.h"
#include "web/Session.h"

namespace webui {

bool sessionEnding(const WApplication* app) {
  return !app || app->hasQuit() || (app->session() && app->session()->isEnding());
}

}  // namespace webui
