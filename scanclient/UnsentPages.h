#pragma once
// The pages the web server did not store and the client no longer sends (refused for good,
// or still queued when the program ends) are never deleted: they are moved into one folder,
// readable by the user only, where the operator finds them, named
// "<session id>-<page number>-<page file name>".

#include <string>

// Moves the page file into the folder (copies it when the folder is on another file system)
// and gives the path where the page is now: its old one when it could not be moved.
std::string KeepPageAside(const std::string& folder, const std::string& sessionId, int pageNumber,
                          const std::string& path);
