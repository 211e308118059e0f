#pragma once
// What a file taken in holds, told by its first bytes whatever its name, and the checks every
// page image passes before a decoder sees it: only the formats the system takes (JPEG, PNG,
// TIFF, BMP; PDF by its own routines), each frame within the pixel limit (IntakeLimits),
// read from the headers alone, before anything is allocated for the pixels.

#include <string>
#include <string_view>

enum class PageFileKind { Unknown, Jpeg, Png, Tiff, Bmp, Gif, Pdf };

PageFileKind PageFileKindOf(const std::string& path);
// The same of a file's first bytes (a PDF's header may come anywhere in its first kilobyte).
PageFileKind PageFileKindOfBytes(std::string_view bytes);

// The frames of a page image file that intake may take (1 for a single image); throws
// IntakeRefused naming the file as `name` with the reason: another kind of file (a GIF, a
// PDF, anything else), headers that cannot be read, a frame over the pixel limit, a TIFF of
// more frames than the page limit.
int CheckPageImageFile(const std::string& path, const std::string& name);
