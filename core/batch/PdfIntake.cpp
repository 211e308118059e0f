#include "PdfIntake.h"
#include "PdfPages.h"

#include "C_Varnex_Batch.h"
#include "ImportSpec.h"
#include "client/varn_client.h"
#include "files/FileMoves.h"
#include "log/CoreLog.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <cctype>
#include <filesystem>
#include <memory>

namespace {

std::unique_ptr<poppler::document> OpenPdf(const std::string& path) {
  std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
  if (!document || document->is_locked()) return nullptr;
  return document;
}

// Blanks and line ends that poppler gives for a page without text do not count.
bool HasText(const std::vector<char>& text) {
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c)) && c != '\f' && c != '\0') return true;
  return false;
}

poppler::image::format_enum FormatOf(const std::string& color) {
  if (color == "Gray" || color == "Grey") return poppler::image::format_gray8;
  if (color == "BW") return poppler::image::format_mono;
  return poppler::image::format_rgb24;
}

int RenderPages(C_Varnex_Batch& batch, const std::string& path, const PdfIntakeOptions& options) {
  auto document = OpenPdf(path);
  if (!document) return 0;
  const int count = document->pages();
  for (int index = 0; index < count; ++index) {
    if (!PageChoiceHolds(options.pages, index + 1, count)) continue;
    if (!AddRenderedPdfPage(batch, *document, index, options.resolution, options, path)) return 0;
  }
  return 1;
}

}  // namespace

int AddRenderedPdfPage(C_Varnex_Batch& batch, poppler::document& document, int index, int resolution,
                       const PdfIntakeOptions& options, const std::string& path) {
  const int dpi = resolution < 10 || resolution > 1200 ? 300 : resolution;
  poppler::page_renderer renderer;
  renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
  renderer.set_image_format(FormatOf(options.color));
  std::unique_ptr<poppler::page> page(document.create_page(index));
  if (!page) return 0;
  poppler::image image = renderer.render_page(page.get(), dpi, dpi);
  return AddPdfPageImage(batch, image, dpi, options, path);
}

int AddPdfPageImage(C_Varnex_Batch& batch, const poppler::image& image, int dpi, const PdfIntakeOptions& options,
                    const std::string& path) {
  const std::string file = MakeTempFileName(std::filesystem::temp_directory_path().string(), "varn_pdf_", ".png");
  if (file.empty() || !image.is_valid() || !image.save(file, "png", dpi)) {
    std::filesystem::remove(file);
    return 0;
  }
  const int added = AddPdfPageFile(batch, file, options, path);
  std::filesystem::remove(file);
  return added;
}

int AddPdfPageFile(C_Varnex_Batch& batch, const std::string& file, const PdfIntakeOptions& options,
                   const std::string& path) {
  const std::string spec = ImportSpec::Item("SrcDoc", options.source_name.empty() ? path : options.source_name);
  return batch.AddElementToJob(0, file, spec) >= 1 ? 1 : 0;
}

std::unique_ptr<poppler::document> OpenPdfDocument(const std::string& path) { return OpenPdf(path); }

int varn_PdfCheckType(varn_client& /*client*/, const std::string& path) {
  int result = -1;
  CoreGuard("varn_PdfCheckType", [&] {
    auto document = OpenPdf(path);
    if (!document) return 0;
    result = 1;
    for (int index = 0; index < document->pages() && result == 1; ++index) {
      std::unique_ptr<poppler::page> page(document->create_page(index));
      if (page && HasText(page->text().to_utf8())) result = 0;
    }
    return 1;
  });
  return result;
}

int varn_AddPdfConvertToImageO2Sol(C_Varnex_Batch& batch, const std::string& path, const PdfIntakeOptions& options) {
  return CoreGuard("varn_AddPdfConvertToImage", [&] { return RenderPages(batch, path, options); });
}

int varn_AddPdfConvertToImageGhostcript(C_Varnex_Batch& batch, const std::string& path,
                                        const PdfIntakeOptions& options) {
  return varn_AddPdfConvertToImageO2Sol(batch, path, options);
}
