#pragma once
// Page files: a new, empty "ntw<hex>.tmp" file in the temporary folder per page, and the
// page saved in it as JPEG (more than 1 bit per pixel, when allowed) or as TIFF (CCITT group 4
// for 1-bit pages, LZW otherwise).

#include "ScanPage.h"

#include <string>

// The path of the new file, which exists and is empty; empty when none could be made.
std::string MakePageFile();
// True when the page was written to the file (its name is kept whatever the format).
bool SaveDibToFile(const ScanPage& page, const std::string& path, bool jpegAllowed, int quality);
