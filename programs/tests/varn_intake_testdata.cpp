// Files as they really come, for the upload's browser tests: `varn_intake_testdata FOLDER`
// writes into FOLDER the ordinary large ones (a 600 dpi A4 colour JPEG of several MB, PDFs of
// 300 and of 2,500 pages) and the hostile ones (a 2 KB TIFF declaring 40000 × 40000 pixels,
// PDFs whose image streams inflate to 400 MiB, a truncated and a locked PDF, a JPEG named
// .pdf), made by the intake's own test fixtures.
#include <core/tests/IntakeFixtures.h>

#include <filesystem>
#include <iostream>
#include <string>

using namespace intake_fixtures;

namespace {

bool WriteAll(const std::filesystem::path& folder) {
  const auto at = [&folder](const std::string& name) { return (folder / name).string(); };
  return WriteJpeg(at("a4-600dpi.jpg"), A4Page600Dpi(), 600) && WriteManyPagePdf(at("pages-300.pdf"), 300) &&
         WriteManyPagePdf(at("pages-2500.pdf"), 2500) && WriteDeclaredTiff(at("huge.tif"), 40000, 40000) &&
         WriteImagePdf(at("giant.pdf"), InflatingImage(10000, 14000, "/DeviceRGB", 400u << 20), 720, 1008) &&
         WriteImagePdf(at("bomb.pdf"), InflatingImage(1000, 1000, "/DeviceGray", 400u << 20), 360, 360) &&
         WriteTruncatedCopy(at("pages-300.pdf"), at("half.pdf"), 0.5) &&
         WriteEncryptedPdf(at("pages-300.pdf"), at("locked.pdf"), "secret", "owner") &&
         WriteJpeg(at("fake.pdf"), NumberedFrames(1, 300, 200, true)[0], 100);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: varn_intake_testdata FOLDER\n";
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  if (WriteAll(argv[1])) return 0;
  std::cerr << "varn_intake_testdata: a file could not be written in " << argv[1] << "\n";
  return 1;
}
