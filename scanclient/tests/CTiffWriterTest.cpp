/*
 * Checks the page files that CTiffWriter makes, first at exact byte offsets and then by reading
 * one back with libtiff. WritePage fills a page with a known pattern; At16, At32 and EntryOf take
 * fields straight from the bytes, independently of the writer. They rely on a fixed layout: the
 * entry count at 8, twelve entries of 12 bytes from 10, the next directory's offset at 154, the
 * resolutions at 158 and 166, and the rows from 174.
 */
#include <gtest/gtest.h>
#include <scanclient/CTiffWriter.h>
#include <tiffio.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <tests/support/TempFolder.h>

namespace {

uint32_t At32(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  // Lowest byte first: 2C 01 00 00 gives 300. The cast matters where char is signed, or a byte
  // such as 8A would spread ones into the higher bits.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
  return value;
}

uint16_t At16(const std::string& bytes, size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) | (static_cast<uint8_t>(bytes[offset + 1]) << 8));
}

// The directory entry of a tag: type, count and value as the file holds them.
struct Entry {
  uint16_t type;
  uint32_t count;
  // The number itself when it fits in four bytes, else the offset of the data. A 16-bit number
  // reads correctly only if the two bytes after it are zero.
  uint32_t value;
};
Entry EntryOf(const std::string& bytes, uint16_t tag) {
  // Entries start at 10, 22 and so on up to 142. A missing tag fails the test but returns zeros,
  // so the remaining checks still run.
  for (size_t offset = 10; offset < 154; offset += 12)
    if (At16(bytes, offset) == tag) return {At16(bytes, offset + 2), At32(bytes, offset + 4), At32(bytes, offset + 8)};
  ADD_FAILURE() << "no tag " << tag;
  return {};
}

std::string WritePage(const std::string& path, uint32_t width, uint32_t length, uint32_t depth, uint32_t rowSize,
                      uint32_t dpi) {
  // The constructor takes the length first and the width only after the path, unlike this
  // function. The resolutions are set before WriteHeader, which writes them.
  CTiffWriter writer(length, depth, path, width, rowSize);
  writer.x_resolution[0] = dpi;
  writer.y_resolution[0] = dpi;
  writer.WriteHeader();
  std::vector<uint8_t> row(rowSize);
  for (uint32_t y = 0; y < length; ++y) {
    // Byte x of row y is x + y in 8 bits, so each row starts with its own number and a shifted row
    // shows.
    for (uint32_t x = 0; x < rowSize; ++x) row[x] = static_cast<uint8_t>(x + y);
    writer.AppendRow(row.data());
  }
  writer.Finish();
  return ReadWholeFile(path);
}

TEST(CTiffWriterTest, OneBitPageHeaderByteForByte) {
  TempFolder folder;
  std::string bytes = WritePage(folder.Path() + "/page.tif", 100, 50, 1, 13, 300);
  // 100 pixels of one bit take 12.5 bytes, rounded up to 13; 50 such rows make 650.
  ASSERT_EQ(bytes.size(), 174u + 650u);
  // The length of 4 keeps the final zero byte, which the string constructor would otherwise stop
  // at.
  EXPECT_EQ(bytes.substr(0, 4), std::string("II\x2A\x00", 4));
  EXPECT_EQ(At32(bytes, 4), 8u);
  EXPECT_EQ(At16(bytes, 8), 12u);
  EXPECT_EQ(At32(bytes, 154), 0u);
  // Type 3 is a 16-bit number, 4 a 32-bit one and 5 a fraction too long for the entry, so tags 282
  // and 283 hold offsets, not resolutions.
  const struct {
    uint16_t tag, type;
    uint32_t value;
  } expected[] = {
      {256, 4, 100}, {257, 4, 50}, {258, 3, 1},   {259, 3, 1},   {262, 3, 1},   {273, 3, 174},
      {277, 3, 1},   {278, 4, 50}, {279, 4, 650}, {282, 5, 158}, {283, 5, 166}, {296, 3, 2},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].tag);
    // The entries in this order, each with count 1.
    EXPECT_EQ(At16(bytes, 10 + 12 * i), expected[i].tag);
    Entry entry = EntryOf(bytes, expected[i].tag);
    EXPECT_EQ(entry.type, expected[i].type);
    EXPECT_EQ(entry.count, 1u);
    EXPECT_EQ(entry.value, expected[i].value);
  }
  EXPECT_EQ(At32(bytes, 158), 300u);
  EXPECT_EQ(At32(bytes, 162), 1u);
  EXPECT_EQ(At32(bytes, 166), 300u);
  EXPECT_EQ(At32(bytes, 170), 1u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[174 + 13]), 1u);  // row 1 starts right after row 0
}

TEST(CTiffWriterTest, ColourPageReadsBackWithLibtiff) {
  TempFolder folder;
  std::string path = folder.Path() + "/colour.tif";
  std::string bytes = WritePage(path, 10, 4, 24, 30, 100);
  // Depth 24 is split into 3 samples of 8 bits, with the 8 given once for all three.
  Entry bits = EntryOf(bytes, 258);
  EXPECT_EQ(bits.count, 1u);
  EXPECT_EQ(bits.value, 8u);
  EXPECT_EQ(EntryOf(bytes, 277).value, 3u);
  EXPECT_EQ(EntryOf(bytes, 262).value, 2u);
  // Default resolutions stay 100/1.
  CTiffWriter defaults(1, 8, folder.Path() + "/default.tif", 1, 1);
  defaults.WriteHeader();
  defaults.Finish();
  std::string plain = ReadWholeFile(folder.Path() + "/default.tif");
  EXPECT_EQ(At32(plain, 158), 100u);
  EXPECT_EQ(At32(plain, 166), 100u);

  // Silences libtiff's warnings for the whole test process, not just this file.
  TIFFSetWarningHandler(nullptr);
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  ASSERT_NE(tiff, nullptr);
  uint32_t width = 0, length = 0;
  uint16_t samples = 0, photometric = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &length);
  TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  EXPECT_EQ(width, 10u);
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(samples, 3u);
  EXPECT_EQ(photometric, PHOTOMETRIC_RGB);
  std::vector<uint8_t> row(TIFFScanlineSize(tiff));
  ASSERT_EQ(row.size(), 30u);
  // Row 3 is the last and starts at 174 + 3 * 30 = 264; its bytes run from 0 + 3 to 29 + 3.
  ASSERT_EQ(TIFFReadScanline(tiff, row.data(), 3), 1);
  EXPECT_EQ(row[0], 3u);
  EXPECT_EQ(row[29], 32u);
  TIFFClose(tiff);
}

TEST(CTiffWriterTest, AHeaderRewriteKeepsTheRows) {
  TempFolder folder;
  std::string path = folder.Path() + "/page.tif";
  CTiffWriter writer(2, 8, path, 4, 4);
  writer.WriteHeader();
  const uint8_t row[4] = {9, 8, 7, 6};
  writer.AppendRow(row);
  writer.AppendRow(row);
  writer.x_resolution[0] = 200;
  // Written when both rows are already in the file: the size check would catch a second header
  // added at the end, the last check one that spilled into the rows.
  writer.WriteHeader();
  writer.Finish();
  std::string bytes = ReadWholeFile(path);
  ASSERT_EQ(bytes.size(), 174u + 8u);
  EXPECT_EQ(At32(bytes, 158), 200u);
  EXPECT_EQ(bytes.substr(174), std::string("\x09\x08\x07\x06\x09\x08\x07\x06"));
}

TEST(CTiffWriterTest, NoHeaderNoFile) {
  TempFolder folder;
  std::string path = folder.Path() + "/never.tif";
  { CTiffWriter writer(10, 1, path, 10, 2); }
  // The writer has been built and destroyed by now, so neither step may create the file.
  EXPECT_FALSE(std::filesystem::exists(path));
  // A folder that does not exist: the stream fails and rows are dropped without a crash.
  CTiffWriter lost(1, 8, folder.Path() + "/missing/page.tif", 1, 1);
  lost.WriteHeader();
  const uint8_t row[1] = {1};
  lost.AppendRow(row);
  // The failed open shows here, not as an exception from the calls above.
  EXPECT_FALSE(lost.good());
}

}  // namespace
