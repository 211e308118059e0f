#pragma once
// The web server's shared constants: its service name and the values several screens use.

#include <string_view>

namespace qmv_defaults {

inline constexpr std::string_view kServiceName = "Varnex QMV Server";
// Module name of the trace objects of the host.
inline constexpr std::string_view kTraceModule = "varn_qmv.exe";
inline constexpr int kDefaultHttpPort = 10000;
// Folder in the data folder where the page-upload resource spools pages, one sub-folder per
// scanning session ("file_uploads.log.txt" beside them).
inline constexpr std::string_view kScanUploadFolder = "QMV_SCANUPLOAD_FOLDER/";
// Width of the data-entry form panel and its neighbours, read as a CSS length in pixels.
inline constexpr std::string_view kPanelWidth = "380";
// The characters CURLEncode escapes, in this order.
inline constexpr std::string_view kUrlUnsafeCharacters = "\"<>%\\^[]`+$,@:;/!#?=&";
// Browser key filter of the data-entry form: blocks the keys that would scroll or leave it.
extern const std::string_view kKeyFilterScript;

}  // namespace qmv_defaults
