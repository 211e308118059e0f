#pragma once
// Writes one uncompressed page as a little-endian TIFF file with a single strip: the 174-byte
// header first, then the rows as they come in. It knows nothing of scanners; it is given the
// page's dimensions, bit depth, row size and resolutions.

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

class CTiffWriter {
 public:
  static constexpr uint32_t kHeaderLength = 174;

  // Fills the directory; the file is not created yet.
  CTiffWriter(uint32_t length, uint32_t bitsPerPixel, std::string path, uint32_t width, uint32_t rowSize);
  virtual ~CTiffWriter();
  CTiffWriter(const CTiffWriter&) = delete;
  CTiffWriter& operator=(const CTiffWriter&) = delete;

  // Writes the header at the start of the file (opened with truncation on the first call,
  // rewritten in place later, so rows already written stay) and sets the write offset.
  bool WriteHeader();
  // Appends one row of row-size bytes at the write offset while the stream is good.
  void AppendRow(const uint8_t* row);
  // Closes the file.
  void Finish();
  bool good() const { return output_ && output_->good(); }

  uint32_t x_resolution[2] = {100, 1};  // numerator, denominator
  uint32_t y_resolution[2] = {100, 1};

 private:
  struct DirectoryEntry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value;
  };
  static constexpr int kEntries = 12;

  std::string BuildHeader() const;

  std::string path_;
  uint32_t header_length_ = 0;
  uint32_t row_size_;
  DirectoryEntry directory_[kEntries];
  std::unique_ptr<std::ofstream> output_;
  uint64_t write_offset_ = 0;
};
