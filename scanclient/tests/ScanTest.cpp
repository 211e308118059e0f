// Scans from SANE's "test" backend through the client's scan sequence, in this process: the
// page files, their formats and the queue.

#include "SaneTestScanner.h"

#include <gtest/gtest.h>
#include <scanclient/ClientState.h>
#include <scanclient/PageFile.h>
#include <scanclient/SaneLibrary.h>
#include <scanclient/ScanTransfers.h>
#include <scanclient/qlr_scan_session.h>
#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <jpeglib.h>

namespace {

// The first entry of the file's first quantisation table: libjpeg's base table scaled by the
// quality (16 at 50, 8 at 75).
int FirstQuantisationValue(const std::string& jpeg) {
  // A quantisation segment is the marker FF DB, two length bytes, one byte for precision and table
  // number, and then the table itself. The first table value is therefore five bytes after the
  // marker: with the marker at offset 20 it is byte 25. The result is -1 when there is no marker
  // or the data ends before that byte.
  size_t marker = jpeg.find("\xFF\xDB");
  if (marker == std::string::npos || marker + 5 >= jpeg.size()) return -1;
  return static_cast<uint8_t>(jpeg[marker + 5]);
}

// Channel c of the pixel at column x and row y is pixels[(y * width + x) * channels + c]. The zero
// defaults are what ReadJpeg returns for a file it cannot open, so a test should check the
// dimensions before it indexes the pixels.
struct DecodedJpeg {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<uint8_t> pixels;  // rows top to bottom, channels interleaved
};

// A JPEG file decoded whole (empty when it is none).
DecodedJpeg ReadJpeg(const std::string& path) {
  DecodedJpeg image;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return image;
  jpeg_decompress_struct codec{};
  jpeg_error_mgr errors{};
  // The error manager has to be in place before jpeg_create_decompress, because libjpeg reports
  // problems through it from that call on.
  codec.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&codec);
  jpeg_stdio_src(&codec, file);
  if (jpeg_read_header(&codec, TRUE) == JPEG_HEADER_OK && jpeg_start_decompress(&codec)) {
    image.width = static_cast<int>(codec.output_width);
    image.height = static_cast<int>(codec.output_height);
    image.channels = codec.output_components;
    // Rows are packed without padding: a colour page of 157 x 196 pixels has a stride of 471 bytes
    // and takes 92316 bytes in all.
    const size_t stride = static_cast<size_t>(image.width) * image.channels;
    image.pixels.resize(stride * image.height);
    while (codec.output_scanline < codec.output_height) {
      // jpeg_read_scanlines advances output_scanline itself, so the row's address is worked out
      // from it again on each round. One row is asked for at a time because only one row pointer
      // is passed.
      JSAMPROW row = image.pixels.data() + stride * codec.output_scanline;
      jpeg_read_scanlines(&codec, &row, 1);
    }
    jpeg_finish_decompress(&codec);
  }
  // The codec is released whether or not decoding started, and before the file it reads from is
  // closed.
  jpeg_destroy_decompress(&codec);
  std::fclose(file);
  return image;
}

// The order of the members matters. The folder comes first because the settings path and TMPDIR
// lie in it, and the environment is set before the constructor's body runs. Destruction goes the
// other way: the session goes before the state it was given, and the folder goes last.
class ScanTest : public ::testing::Test {
 protected:
  ScanTest() {
    state_.dialog = &dialog_;
    SaneLibrary::Shutdown();  // the next use reads this test's configuration
  }
  // This body runs before any member is destroyed, so SANE is shut down while its configuration
  // variable is still set.
  ~ScanTest() override { SaneLibrary::Shutdown(); }

  // A scan of the default scanner with these options; the queued pages.
  std::deque<UploadEntry> Scan(const std::vector<std::pair<std::string, std::string>>& values, int& pages) {
    // The options are written to the settings file before the scan runs. They are set in the
    // loaded file, which is then saved, so a test that scans repeatedly should name each option it
    // depends on.
    scanner_.SetScannerValues(values);
    session_ = std::make_unique<qlr_scan_session>(state_, "127.0.0.1", "");
    EXPECT_TRUE(RunScanSequence(*session_, "", false, pages));
    // The queue is returned by value, so a test can go on using the paths whatever later happens
    // to the session.
    return session_->Queued();
  }

  TempFolder folder_;
  SaneTestScanner scanner_{folder_};
  ScopedEnv config_{"SANE_CONFIG_DIR", scanner_.ConfigDir()};
  ScopedEnv settings_{"VARN_USER_SETTINGS", scanner_.SettingsPath()};
  ScopedEnv temp_{"TMPDIR", folder_.Path()};
  HeadlessScannerDialog dialog_;
  ClientState state_;
  std::unique_ptr<qlr_scan_session> session_;
};

TEST_F(ScanTest, GreyAndColourPagesAreJpegFilesOfTheTemporaryFolder) {
  const struct {
    const char* mode;
    int channels;
  } cases[] = {{"Gray", 1}, {"Color", 3}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.mode);
    int pages = 0;
    auto queued = Scan({{"mode", each.mode}, {"depth", "8"}, {"resolution", "50"}, {"source", "Flatbed"}}, pages);
    ASSERT_EQ(pages, 1);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(session_->total_files, 1);
    EXPECT_EQ(queued[0].duplex, 0);
    std::filesystem::path file(queued[0].path);
    EXPECT_EQ(file.parent_path(), std::filesystem::path(folder_.Path()));
    EXPECT_TRUE(file.filename().string().starts_with("ntw"));
    EXPECT_EQ(file.extension(), ".tmp");
    std::string bytes = ReadWholeFile(queued[0].path);
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF");
    // libjpeg turns quality 75 into a scale of 200 - 2 * 75 = 50 per cent, which makes 8 of the
    // base value 16.
    EXPECT_EQ(FirstQuantisationValue(bytes), 8);  // quality 75
    const DecodedJpeg image = ReadJpeg(queued[0].path);
    // 80 x 100 mm at 50 dpi.
    EXPECT_EQ(image.width, 157);
    // The fractions are cut, not rounded: 100 / 25.4 * 50 is 196.85 and gives 196, and 80 mm gives
    // 157.48 and so 157.
    EXPECT_EQ(image.height, 196);
    EXPECT_EQ(image.channels, each.channels);
  }
}

TEST_F(ScanTest, OneBitPagesAreTiffGroupFour) {
  int pages = 0;
  auto queued = Scan({{"mode", "Gray"}, {"depth", "1"}, {"resolution", "60"}}, pages);
  ASSERT_EQ(pages, 1);
  TIFF* tiff = TIFFOpen(queued[0].path.c_str(), "r");
  ASSERT_NE(tiff, nullptr);
  // TIFFGetField takes untyped variable arguments, so the compiler does not check these types.
  // Each variable must have the exact width libtiff writes for its tag.
  uint16_t compression = 0, bits = 0, photometric = 0;
  uint32_t width = 0;
  float resolution = 0;
  TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
  TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &resolution);
  EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
  EXPECT_EQ(bits, 1);
  EXPECT_EQ(width, 188u);  // 80 mm at 60 dpi, as the backend rounds it
  EXPECT_FLOAT_EQ(resolution, 60);
  // The test picture is solid black: every pixel black after decoding.
  std::vector<uint8_t> row(TIFFScanlineSize(tiff));
  ASSERT_EQ(TIFFReadScanline(tiff, row.data(), 0), 1);
  // With min-is-white a black pixel is a 1 bit, so eight of them make 0xFF. Otherwise black is 0
  // and the byte is inverted first. The cast is needed because ~ works on int and would turn 0x00
  // into -1.
  EXPECT_EQ(photometric == PHOTOMETRIC_MINISWHITE ? row[0] : static_cast<uint8_t>(~row[0]), 0xFF);
  TIFFClose(tiff);
}

TEST_F(ScanTest, TheFeederIsReadUntilItHasNoMoreDocuments) {
  int pages = 0;
  auto queued = Scan({{"mode", "Gray"}, {"resolution", "50"}, {"source", "Automatic Document Feeder"}}, pages);
  EXPECT_EQ(pages, 10);
  ASSERT_EQ(queued.size(), 10u);
  EXPECT_EQ(session_->total_files, 10);
  // The set drops duplicates, so ten names mean that no page was written over another one's file.
  std::set<std::string> names;
  for (const UploadEntry& entry : queued) names.insert(entry.path);
  EXPECT_EQ(names.size(), 10u);
}

TEST_F(ScanTest, TheMemoryTransferWritesUncompressedTiffRowsAndQueuesThem) {
  // The test picture is solid black; an uncompressed TIFF counts zero as black.
  const struct {
    const char* mode;
    const char* depth;
    uint16_t samples, bits;
    // The expected row length in bytes: 157 * 3 = 471 for colour, and (157 + 7) / 8 = 20 for one
    // bit per pixel, where the last byte is only partly used.
    size_t rowSize;
  } cases[] = {{"Color", "8", 3, 8, 157 * 3}, {"Gray", "1", 1, 1, (157 + 7) / 8}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.mode);
    int pages = 0;
    auto queued = Scan({{"mode", each.mode},
                        {"depth", each.depth},
                        {"resolution", "50"},
                        {"source", "Flatbed"},
                        {"Transfer", "memory"}},
                       pages);
    ASSERT_EQ(pages, 1);
    std::string bytes = ReadWholeFile(queued[0].path);
    // The pixels start at offset 174 and run to the end without compression: 174 + 471 * 196 =
    // 92490 bytes for colour, 174 + 20 * 196 = 4094 for one bit.
    ASSERT_EQ(bytes.size(), 174u + each.rowSize * 196u);
    // The length 4 is given explicitly because a string built from the bare literal would stop at
    // its zero byte.
    EXPECT_EQ(bytes.substr(0, 4), std::string("II\x2A\x00", 4));
    EXPECT_EQ(static_cast<uint8_t>(bytes[174]), 0u);
    TIFF* tiff = TIFFOpen(queued[0].path.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    uint16_t samples = 0, bits = 0, photometric = 0;
    float resolution = 0;
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &resolution);
    EXPECT_EQ(samples, each.samples);
    EXPECT_EQ(bits, each.bits);
    EXPECT_EQ(photometric, each.samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    EXPECT_FLOAT_EQ(resolution, 50);
    TIFFClose(tiff);
  }
}

TEST_F(ScanTest, ScannersByNameAndTheDefaultOne) {
  int pages = 0;
  scanner_.SetScannerValues({{"resolution", "50"}});
  session_ = std::make_unique<qlr_scan_session>(state_, "127.0.0.1", "");
  // No such scanner: nothing starts.
  EXPECT_FALSE(RunScanSequence(*session_, "no-such-scanner", false, pages));
  EXPECT_EQ(pages, 0);
  TwainApp& twain = *session_->twain;
  ASSERT_TRUE(twain.OpenDSM());
  ASSERT_EQ(twain.sources().size(), 2u);
  // Two with one name: the first is used.
  EXPECT_EQ(twain.FindSource(kTestScanner), 1);
  // Source numbers start at 1, so 1 is the first of the two devices.
  EXPECT_EQ(twain.GetDefaultSource(), 1);
  // Closed again so that the sequence starts as it does in the other tests, where nothing was
  // opened beforehand.
  twain.CloseDSM();
  EXPECT_TRUE(RunScanSequence(*session_, kTestScanner, false, pages));
  EXPECT_EQ(pages, 1);
}

TEST_F(ScanTest, AClosedSessionScansNoFurtherPagesAndDeletesItsQueue) {
  scanner_.SetScannerValues({{"resolution", "50"}, {"source", "Automatic Document Feeder"}});
  session_ = std::make_unique<qlr_scan_session>(state_, "127.0.0.1", "");
  // With the flag set before the start, not even the first sheet of the feeder may be counted. The
  // sequence's return value is left out of the check.
  session_->closing = true;
  int pages = 0;
  RunScanSequence(*session_, "", false, pages);
  EXPECT_EQ(pages, 0);
  int more = 0;
  session_->closing = false;
  ASSERT_TRUE(RunScanSequence(*session_, "", false, more));
  auto queued = session_->Queued();
  // Without this check an empty queue would let the loop below pass without looking at a single
  // file.
  ASSERT_FALSE(queued.empty());
  session_->Close();
  for (const UploadEntry& entry : queued) EXPECT_FALSE(std::filesystem::exists(entry.path));
}

TEST(PageFileTest, AColourPageKeepsItsChannelOrderAndAGreyPageItsLevels) {
  TempFolder folder;
  const struct {
    const char* label;
    int bitsPerPixel;
    std::vector<uint8_t> pixel;
  } cases[] = {{"red", 24, {220, 30, 40}}, {"blue", 24, {20, 40, 210}}, {"grey", 8, {90}}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.label);
    ScanPage page;
    page.width = 64;
    page.height = 48;
    page.bitsPerPixel = each.bitsPerPixel;
    // 64 pixels make 192 bytes in colour and 64 in grey, so the rows have no padding and the data
    // can be filled pixel by pixel.
    page.bytesPerLine = page.width * static_cast<int>(each.pixel.size());
    page.xResolution = page.yResolution = 300;
    for (int i = 0; i < page.width * page.height; ++i)
      page.data.insert(page.data.end(), each.pixel.begin(), each.pixel.end());
    const std::string path = folder.Path() + "/" + each.label + ".tmp";
    ASSERT_TRUE(SaveDibToFile(page, path, true, 75));
    const DecodedJpeg image = ReadJpeg(path);
    ASSERT_EQ(image.channels, static_cast<int>(each.pixel.size()));
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 48);
    // The middle pixel, within what the compression changes.
    const size_t middle = (static_cast<size_t>(24) * 64 + 32) * each.pixel.size();
    // The middle pixel is row 24, column 32: (24 * 64 + 32) * 3 = 4704 in colour. Swapped red and
    // blue would be off by 180 in the red case, far beyond the tolerance of 6.
    for (size_t channel = 0; channel < each.pixel.size(); ++channel)
      EXPECT_NEAR(image.pixels[middle + channel], each.pixel[channel], 6) << "channel " << channel;
  }
}

TEST(ScanSourceTest, DuplexAndFeederSourcesByName) {
  // The table treats a duplex source as a feeder too, even when its name is just "Duplex", while
  // "ADF Front" is a feeder that gives one side.
  const struct {
    const char* source;
    int duplex;
    bool feeder;
  } cases[] = {
      {"Flatbed", 0, false},  {"Automatic Document Feeder", 0, true},
      {"ADF Front", 0, true}, {"ADF Duplex", 1, true},
      {"Duplex", 1, true},    {"", 0, false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.source);
    EXPECT_EQ(DuplexOfSource(each.source), each.duplex);
    EXPECT_EQ(IsFeederSource(each.source), each.feeder);
  }
}

}  // namespace
