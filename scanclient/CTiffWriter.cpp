/*
 * Lays out a TIFF header in memory and streams the pixel rows behind it. The constructor fixes the
 * directory, WriteHeader opens the file and puts the header down, and AppendRow then places each
 * row at a running offset. Rows sent before WriteHeader are dropped, as no stream exists yet.
 */
#include "CTiffWriter.h"

namespace {

constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
constexpr uint16_t kRational = 5;
// The directory starts at byte 8 and takes 2 + 12 * 12 + 4 = 150 bytes, so the first resolution
// lands at 158 and the second, 8 bytes on, at 166. One more entry would shift both, and
// kHeaderLength, by 12.
constexpr uint32_t kXResolutionOffset = 158;
constexpr uint32_t kYResolutionOffset = 166;

void Put16(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

}  // namespace

CTiffWriter::CTiffWriter(uint32_t length, uint32_t bitsPerPixel, std::string path, uint32_t width, uint32_t rowSize)
    : path_(std::move(path)), row_size_(rowSize) {
  const bool rgb = bitsPerPixel == 24;
  // TIFF wants the entries in ascending tag order, so a new one goes in at its sorted place.
  directory_[0] = {256, kLong, 1, width};
  directory_[1] = {257, kLong, 1, length};
  directory_[2] = {258, kShort, 1, rgb ? 8u : bitsPerPixel};
  directory_[3] = {259, kShort, 1, 1};
  directory_[4] = {262, kShort, 1, rgb ? 2u : 1u};
  directory_[5] = {273, kShort, 1, kHeaderLength};
  directory_[6] = {277, kShort, 1, rgb ? 3u : 1u};
  directory_[7] = {278, kLong, 1, length};
  directory_[8] = {279, kLong, 1, length * rowSize};
  directory_[9] = {282, kRational, 1, kXResolutionOffset};
  directory_[10] = {283, kRational, 1, kYResolutionOffset};
  directory_[11] = {296, kShort, 1, 2};
}

CTiffWriter::~CTiffWriter() { Finish(); }

std::string CTiffWriter::BuildHeader() const {
  std::string header = "II";
  Put16(header, 42);
  Put32(header, 8);
  Put16(header, kEntries);
  for (const DirectoryEntry& entry : directory_) {
    Put16(header, entry.tag);
    Put16(header, entry.type);
    Put32(header, entry.count);
    // A SHORT value sits in the low half of the field.
    Put32(header, entry.value);
  }
  Put32(header, 0);
  Put32(header, x_resolution[0]);
  Put32(header, x_resolution[1]);
  Put32(header, y_resolution[0]);
  Put32(header, y_resolution[1]);
  return header;
}

bool CTiffWriter::WriteHeader() {
  if (!output_) output_ = std::make_unique<std::ofstream>();
  if (output_->is_open())
    output_->seekp(0);
  else
    output_->open(path_, std::ios::binary | std::ios::out | std::ios::trunc);
  std::string header = BuildHeader();
  output_->write(header.data(), static_cast<std::streamsize>(header.size()));
  header_length_ = kHeaderLength;
  // Rewriting also sends the offset back to 174, so a row appended afterwards would overwrite the
  // first one.
  write_offset_ = header_length_;
  return true;
}

void CTiffWriter::AppendRow(const uint8_t* row) {
  if (!good()) return;
  // Seeks each time instead of relying on the stream's position; with 100-byte rows the writes
  // land at 174, 274, 374.
  output_->seekp(static_cast<std::streamoff>(write_offset_));
  output_->write(reinterpret_cast<const char*>(row), row_size_);
  write_offset_ += row_size_;
}

void CTiffWriter::Finish() {
  if (output_ && output_->is_open()) output_->close();
}
