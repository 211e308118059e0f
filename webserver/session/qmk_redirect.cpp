/*
 * Joins the configured root and the path as they are: "/qmv" and "/" give "/qmv/".
 */
#include "qmk_redirect.h"

#include "qmk_app.h"

std::string qmk_redirect_url(const std::string& reverseproxy_root, const std::string& path) {
  return reverseproxy_root + path;
}

void qmk_redirect(qmk_app& app, const std::string& path) {
  app.redirect(qmk_redirect_url(app.station_config().reverseproxy_root, path));
}
