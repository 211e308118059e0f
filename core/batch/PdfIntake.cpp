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

#include <filesystem>
#include <memory>

namespace {

std::unique_ptr<poppler::document> OpenPdf(const std::string& path) {
  std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
  if (!document || document->is_locked()) return nullptr;
  return document;
}

poppler::image::format_enum FormatOf(const std::string& color) {
  if (color == "Gray" || color == "Grey") return poppler::image::format_gray8;
  if (color == "BW") return poppler::image::format_mono;
  return poppler::image::format_rgb24;
}

int RenderPages(C_Varnex_Batch& batch, const std::string& path, const PdfIntakeOptions& options) {
  auto document = OpenPdf(path);
  if (!document) return 0;
  PdfIntakeRun run(batch, path, options);
  const int count = document->pages();
  for (int index = 0; index < count; ++index) {
    if (!PageChoiceHolds(options.pages, index + 1, count)) continue;
    if (!AddRenderedPdfPage(run, *document, index, options.resolution)) return run.Finish(0);
  }
  return run.Finish(1);
}

}  // namespace

int AddRenderedPdfPage(PdfIntakeRun& run, poppler::document& document, int index, int resolution) {
  const int dpi = resolution < 10 || resolution > 1200 ? 300 : resolution;
  poppler::page_renderer renderer;
  renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
  renderer.set_image_format(FormatOf(run.options.color));
  std::unique_ptr<poppler::page> page(document.create_page(index));
  if (!page) return 0;
  poppler::image image = renderer.render_page(page.get(), dpi, dpi);
  return AddPdfPageImage(run, image, dpi, index, false);
}

int AddPdfPageImage(PdfIntakeRun& run, const poppler::image& image, int dpi, int index, bool image_page) {
  const std::string file = MakeTempFileName(std::filesystem::temp_directory_path().string(), "varn_pdf_", ".png");
  if (file.empty() || !image.is_valid() || !image.save(file, "png", dpi)) {
    std::filesystem::remove(file);
    return 0;
  }
  const int added = AddPdfPageFile(run, file, index, image_page);
  std::filesystem::remove(file);
  return added;
}

int AddPdfPageFile(PdfIntakeRun& run, const std::string& file, int index, bool image_page) {
  const std::string spec =
      ImportSpec::Item("SrcDoc", run.options.source_name.empty() ? run.path : run.options.source_name);
  if (run.batch.AddElementToJob(0, file, spec) < 1) return 0;
  FinishPdfPage(run, index, image_page);
  return 1;
}

std::unique_ptr<poppler::document> OpenPdfDocument(const std::string& path) { return OpenPdf(path); }

int varn_AddPdfConvertToImageO2Sol(C_Varnex_Batch& batch, const std::string& path, const PdfIntakeOptions& options) {
  return CoreGuard("varn_AddPdfConvertToImage", [&] { return RenderPages(batch, path, options); });
}
