#pragma once
// Texts of the database-link form: "%s" placeholders filled in order.

#include <string>
#include <vector>

// `format` with each "%s" replaced by the next argument (missing ones give "").
std::string qmv_xdblinksform_format(const std::string& format, const std::vector<std::string>& arguments);
