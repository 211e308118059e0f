#pragma once
// The address that links in mails start from. The system parameter "qmv_mainurl" (the
// site's public address) comes first; without it the host the browser used, but only a host
// this server answers for, so a forged Host header cannot send a mailed code elsewhere.

#include <optional>
#include <string>
#include <vector>

class qmk_app;

// "scheme://host[:port]" without a trailing "/"; nullopt when no safe address is known.
std::optional<std::string> qmk_mail_link_base(qmk_app& app);

// True when `host` ("name" or "name:port", "[v6]:port") names one of `names` (no regard to
// case) and, with a port, one of `ports`.
bool qmk_link_host_allowed(const std::string& host, const std::vector<std::string>& names,
                           const std::vector<int>& ports);
