#include "PdfImageDecode.h"

#include "files/IntakeLimits.h"

#include <qpdf/Buffer.hh>

#include <cstring>
#include <stdexcept>

namespace {

struct StreamTooLong : std::length_error {
  StreamTooLong() : std::length_error("the stream decodes to more data than it may") {}
};

}  // namespace

BoundedBuffer::BoundedBuffer(std::size_t limit) : Pipeline("bounded buffer", nullptr), limit_(limit) {}

void BoundedBuffer::write(unsigned char const* data, std::size_t length) {
  if (length > limit_ - data_.size()) {
    overflowed_ = true;
    throw StreamTooLong();  // qpdf stops decoding the stream here
  }
  data_.append(reinterpret_cast<const char*>(data), length);
}

std::optional<std::string> DecodedStreamData(QPDFObjectHandle stream, std::size_t limit,
                                             qpdf_stream_decode_level_e level) {
  BoundedBuffer buffer(limit);
  bool filtered = false;
  bool piped = false;
  try {
    // qpdf catches what a pipeline throws and answers false; warnings stay quiet.
    piped = stream.pipeStreamData(&buffer, &filtered, 0, level, true, false);
  } catch (const std::exception&) {
    piped = false;
  }
  if (!piped || buffer.overflowed() || (level != qpdf_dl_none && !filtered)) return std::nullopt;
  return buffer.data();
}

std::string PdfStreamFilter(QPDFObjectHandle dict) {
  QPDFObjectHandle filter = dict.getKey("/Filter");
  if (filter.isName()) return filter.getName();
  if (filter.isArray() && filter.getArrayNItems() == 1 && filter.getArrayItem(0).isName())
    return filter.getArrayItem(0).getName();
  return filter.isNull() ? "" : "*";
}

int PdfIntegerOf(QPDFObjectHandle dict, const char* key) {
  QPDFObjectHandle value = dict.getKey(key);
  return value.isInteger() ? value.getIntValueAsInt() : 0;
}

std::optional<poppler::image> DecodePdfImage(QPDFObjectHandle image, const std::string& name) {
  QPDFObjectHandle dict = image.getDict();
  const int width = PdfIntegerOf(dict, "/Width"), height = PdfIntegerOf(dict, "/Height");
  CheckPixelLimit("PDF", name, width, height, "an image of ");
  const bool mask = dict.getKey("/ImageMask").isBool() && dict.getKey("/ImageMask").getBoolValue();
  const int bits = mask ? 1 : PdfIntegerOf(dict, "/BitsPerComponent");
  QPDFObjectHandle space = dict.getKey("/ColorSpace");
  const std::string space_name = space.isName() ? space.getName() : "";
  const int channels = space_name == "/DeviceRGB" ? 3 : space_name == "/DeviceGray" || mask ? 1 : 0;
  if (channels == 0 || (bits != 8 && !(bits == 1 && channels == 1)) || !dict.getKey("/Decode").isNull())
    return std::nullopt;
  // The stream's rows as PDF lays them out: whole bytes a row, no padding beyond that.
  const std::size_t row =
      bits == 1 ? (static_cast<std::size_t>(width) + 7) / 8 : static_cast<std::size_t>(width) * channels;
  const std::size_t expected = row * static_cast<std::size_t>(height);
  std::optional<std::string> data = DecodedStreamData(image, expected, qpdf_dl_generalized);
  if (!data || data->size() < expected) return std::nullopt;
  poppler::image out(width, height, channels == 3 ? poppler::image::format_rgb24 : poppler::image::format_gray8);
  if (!out.is_valid()) return std::nullopt;
  // poppler's rows are `bytes_per_row` apart (padded to whole 32-bit words); an rgb24 pixel
  // is 3 bytes, red first, as PDF's DeviceRGB samples are.
  const std::size_t stride = static_cast<std::size_t>(out.bytes_per_row());
  const auto* in = reinterpret_cast<const unsigned char*>(data->data());
  auto* pixels = reinterpret_cast<unsigned char*>(out.data());
  for (int y = 0; y < height; ++y) {
    unsigned char* target = pixels + stride * static_cast<std::size_t>(y);
    const unsigned char* source = in + row * static_cast<std::size_t>(y);
    if (bits != 1) {
      std::memcpy(target, source, row);
      continue;
    }
    // A 1-bit grey image is white where its bit is set; an image mask paints (black) its 0 bits.
    for (int x = 0; x < width; ++x) target[x] = source[x / 8] & (0x80 >> (x % 8)) ? 255 : 0;
  }
  return out;
}
