#pragma once
// A TIFF file opened for reading by the image folder's readers: quiet (libtiff's complaints
// would go to the error output; callers look at results instead), and with libtiff's own
// allocations capped by what a page within the pixel limit can need, as a second guard
// behind the size checks. Inside the image folder only.

#include <tiffio.h>

#include <memory>
#include <string>

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TiffHandle OpenTiffForReading(const std::string& path);
