#include "TiffFile.h"

#include "files/IntakeLimits.h"

namespace {

int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }  // 1: libtiff's own handler is not called

struct OptionsFree {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// Eight bytes a pixel covers 16-bit RGBA, the widest sample layout a page comes in.
constexpr long long kWidestPixelBytes = 8;
constexpr long long kTableBytes = 16LL << 20;  // tag arrays, strip offsets of many strips

}  // namespace

TiffHandle OpenTiffForReading(const std::string& path) {
  std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(
      options.get(), static_cast<tmsize_t>(IntakeLimits::Current().max_pixels * kWidestPixelBytes + kTableBytes));
  return TiffHandle(TIFFOpenExt(path.c_str(), "r", options.get()));
}
