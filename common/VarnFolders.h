#pragma once
// Where the programs keep their data and logs. VARN_DATA_DIR and VARN_LOG_DIR override the
// defaults (~/.local/share/varn and its "log" sub-folder). The folders are not created here.

#include <string>

// Both end without a separator.
std::string GetDataFolder();
std::string GetLogFolder();
