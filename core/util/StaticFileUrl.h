#pragma once
// Links to the static files of the web folder that change when the file changes, so
// browsers do not keep a stale copy.

#include <string>

// `file` (a path relative to `folder`, as linked: "qmv/qmv_styles_v1.css") followed by
// "?v=" (or "&v=" when it has a query already) and the file's modification time and size,
// e.g. "qmv/qmv_styles_v1.css?v=1766316005-5120". A file that cannot be found is returned
// as it is.
std::string url_addLastVersionToFile(const std::string& file, const std::string& folder);
