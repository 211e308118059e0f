/*
 * Collects the frames of one page from SANE and lays them out as a ScanPage. For each frame
 * ReadSanePage takes the parameters, lets ReadFrame gather the raw bytes and has NormalisedRows
 * drop line padding and reduce 16-bit samples. A grey or RGB frame becomes the page data directly,
 * while separate colour planes are woven into it one after another. The caller must have called
 * sane_start for the first frame; the later ones are started here.
 */
#include "SanePageReader.h"

#include <cstring>

namespace {

// The whole frame's bytes; the device's status at its end.
SANE_Status ReadFrame(SANE_Handle handle, const std::function<bool()>& stop, std::vector<uint8_t>& bytes) {
  uint8_t buffer[32768];
  for (;;) {
    // The stop is polled before each block of at most 32 KB, so a cancel waits for the current
    // sane_read to return.
    if (stop()) return SANE_STATUS_CANCELLED;
    SANE_Int length = 0;
    SANE_Status status = sane_read(handle, buffer, sizeof buffer, &length);
    // SANE reports the normal end of a frame as EOF, which becomes GOOD so that callers treat
    // other statuses as failures.
    if (status == SANE_STATUS_EOF) return SANE_STATUS_GOOD;
    if (status != SANE_STATUS_GOOD) return status;
    bytes.insert(bytes.end(), buffer, buffer + length);
  }
}

// 16-bit samples (native byte order) to their high 8 bits.
std::vector<uint8_t> EightBitSamples(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out(bytes.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    uint16_t sample;
    // Copying the two bytes avoids an unaligned read. A sample of 0xABCD is kept as 0xAB.
    std::memcpy(&sample, &bytes[2 * i], 2);
    out[i] = static_cast<uint8_t>(sample >> 8);
  }
  return out;
}

// The frame's rows at 1 or 8 bits per sample, each row exactly its needed bytes.
std::vector<uint8_t> NormalisedRows(const SANE_Parameters& parameters, const std::vector<uint8_t>& bytes, int rows,
                                    int samplesPerPixel) {
  const int bytesPerLine = parameters.bytes_per_line;
  const int width = parameters.pixels_per_line;
  // Devices may pad their lines, so the output length comes from the width alone. Ten pixels need
  // (10 + 7) / 8 = 2 bytes at 1 bit, or 30 bytes as 8-bit RGB, even if the device sends 32.
  const int outLine = parameters.depth == 1 ? (width + 7) / 8 : width * samplesPerPixel;
  std::vector<uint8_t> out(static_cast<size_t>(outLine) * rows);
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = bytes.data() + static_cast<size_t>(y) * bytesPerLine;
    uint8_t* target = out.data() + static_cast<size_t>(y) * outLine;
    if (parameters.depth == 16) {
      std::vector<uint8_t> wide(row, row + 2 * static_cast<size_t>(width) * samplesPerPixel);
      std::vector<uint8_t> narrow = EightBitSamples(wide);
      std::memcpy(target, narrow.data(), narrow.size());
    } else {
      std::memcpy(target, row, static_cast<size_t>(outLine));
    }
  }
  return out;
}

// The result is the byte position inside an RGB pixel. Anything other than red or green counts as
// blue, so the caller must have ruled out grey and RGB frames.
int PlaneIndex(SANE_Frame frame) {
  if (frame == SANE_FRAME_RED) return 0;
  if (frame == SANE_FRAME_GREEN) return 1;
  return 2;
}

}  // namespace

SANE_Status ReadSanePage(SANE_Handle handle, int resolution, const std::function<bool()>& stop, ScanPage& page) {
  page = ScanPage{};
  page.xResolution = page.yResolution = resolution;
  for (;;) {
    SANE_Parameters parameters;
    // Asked anew for each frame, since the format and the last_frame mark differ between the
    // planes of a page.
    SANE_Status status = sane_get_parameters(handle, &parameters);
    if (status != SANE_STATUS_GOOD) return status;
    if (parameters.depth != 1 && parameters.depth != 8 && parameters.depth != 16) return SANE_STATUS_UNSUPPORTED;
    if (parameters.bytes_per_line <= 0) return SANE_STATUS_INVAL;
    std::vector<uint8_t> bytes;
    status = ReadFrame(handle, stop, bytes);
    if (status != SANE_STATUS_GOOD) return status;
    // The height comes from the bytes received, not from parameters.lines, which may be unknown.
    // An incomplete last line is dropped: 1000 bytes at 300 per line make 3 rows.
    const int rows = static_cast<int>(bytes.size() / static_cast<size_t>(parameters.bytes_per_line));
    const bool rgb = parameters.format == SANE_FRAME_RGB;
    const bool plane = parameters.format != SANE_FRAME_GRAY && !rgb;
    // The interleaving below works on whole bytes, which packed 1-bit planes do not offer.
    if (plane && parameters.depth == 1) return SANE_STATUS_UNSUPPORTED;
    std::vector<uint8_t> rowsData = NormalisedRows(parameters, bytes, rows, rgb ? 3 : 1);
    page.width = parameters.pixels_per_line;
    page.height = rows;
    if (!plane) {
      page.bitsPerPixel = parameters.depth == 1 ? 1 : (rgb ? 24 : 8);
      page.bytesPerLine = parameters.depth == 1 ? (page.width + 7) / 8 : page.width * (rgb ? 3 : 1);
      page.data = std::move(rowsData);
    } else {
      // One colour plane of three: interleave it into the RGB rows.
      page.bitsPerPixel = 24;
      page.bytesPerLine = page.width * 3;
      // The first plane creates zeroed rows; for later planes of the same size the resize changes
      // nothing, so the colours already placed stay.
      page.data.resize(static_cast<size_t>(page.bytesPerLine) * rows);
      const int offset = PlaneIndex(parameters.format);
      // Sample i goes to byte 3 * i + offset: green sample 5 lands in byte 16.
      for (size_t i = 0; i < rowsData.size() && 3 * i + offset < page.data.size(); ++i)
        page.data[3 * i + offset] = rowsData[i];
    }
    // A page in three planes needs a new sane_start for each following frame. This one belongs to
    // the same page and does not ask for the next sheet.
    if (parameters.last_frame) return SANE_STATUS_GOOD;
    status = sane_start(handle);
    if (status != SANE_STATUS_GOOD) return status;
  }
}
