#pragma once
// Sends the browser to the reverse-proxy root followed by a path, so that behind a proxy it
// lands on an address it can reach.

#include <string>

class qmk_app;

void qmk_redirect(qmk_app& app, const std::string& path);
// The address qmk_redirect sends to: the root unchanged, then the path unchanged.
std::string qmk_redirect_url(const std::string& reverseproxy_root, const std::string& path);
