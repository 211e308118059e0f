#pragma once
// The pixels of a PDF's image objects, decoded by qpdf into buffers no larger than the image
// needs: stream data flows through BoundedBuffer, which stops a stream that inflates past its
// use, and rows are copied at the stride and pixel layout of the image they are written into.
// Inside the core.

#include <poppler/cpp/poppler-image.h>

// qpdf's own pointer type is not used: std::shared_ptr only.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <optional>
#include <string>

// The end of a qpdf pipeline that keeps what it is given up to `limit` bytes and throws past
// it, so that a small stream that inflates to gigabytes never grows a buffer.
class BoundedBuffer : public Pipeline {
 public:
  explicit BoundedBuffer(std::size_t limit);
  void write(unsigned char const* data, std::size_t length) override;
  void finish() override {}
  const std::string& data() const { return data_; }
  bool overflowed() const { return overflowed_; }

 private:
  std::size_t limit_;
  std::string data_;
  bool overflowed_ = false;
};

// The stream's data decoded at `level`, nullopt when qpdf cannot decode it or when it gives
// more than `limit` bytes.
std::optional<std::string> DecodedStreamData(QPDFObjectHandle stream, std::size_t limit,
                                             qpdf_stream_decode_level_e level);

// The single filter of a stream ("" for none; "*" for a chain).
std::string PdfStreamFilter(QPDFObjectHandle dict);
int PdfIntegerOf(QPDFObjectHandle dict, const char* key);

// An image object's pixels as a poppler image (grey 8-bit from DeviceGray 8-bit, 1-bit grey
// and image masks; RGB from DeviceRGB 8-bit) when qpdf can decode its filters (Flate, LZW,
// run length, ASCII); nullopt for any other image (other colour spaces and depths, a Decode
// array, CCITT, JBIG2, JPX, DCT, data shorter or longer than the image), which the caller
// renders instead. Throws IntakeRefused (the PDF named `name`) for an image over the pixel
// limit.
std::optional<poppler::image> DecodePdfImage(QPDFObjectHandle image, const std::string& name);
