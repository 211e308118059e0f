/*
 * Takes a PDF into a batch as one transaction: the file is opened and checked, the chosen pages
 * are added one by one, and a run that does not reach its end deletes the pages it lists. The run
 * object carries the batch, options and opened PDF through every step. A rendered page goes from
 * poppler to a temporary PNG and then into the batch, a path that image extraction and Ghostscript
 * join at later points. Failures travel as a 0 from a page step, then as an exception, and end as
 * the batch's intake error.
 */
#include "PdfIntake.h"
#include "PdfPages.h"

#include "C_Varnex_Batch.h"
#include "ImportSpec.h"
#include "client/varn_client.h"
#include "files/FileMoves.h"
#include "files/IntakeLimits.h"
#include "log/CoreLog.h"

#include <common/PathUtils.h>

#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

// The match is exact and case-sensitive; any other text gives colour.
poppler::image::format_enum FormatOf(const std::string& color) {
  if (color == "Gray" || color == "Grey") return poppler::image::format_gray8;
  if (color == "BW") return poppler::image::format_mono;
  return poppler::image::format_rgb24;
}

}  // namespace

// Members are initialised in declaration order, so path and options must be declared before pdf,
// which is opened from them. If opening throws, the destructor does not run, and no page has been
// added yet.
PdfIntakeRun::PdfIntakeRun(C_Varnex_Batch& batch_in, std::string path_in, const PdfIntakeOptions& options_in)
    : batch(batch_in),
      path(std::move(path_in)),
      options(options_in),
      pdf(OpenCheckedPdf(path, PdfIntakeName(path, options))) {}

// Also runs while an exception unwinds, which is how a refused, failed or cancelled import takes
// its pages back.
PdfIntakeRun::~PdfIntakeRun() {
  if (taken_) return;
  for (varn_item* page : pages) batch.DeletePage(page, 0);
}

// dpi_of must give the resolution that add will use, or the pixel check would measure a different
// size from the one rendered.
void PdfIntakeRun::AddChosenPages(const std::function<int(int index)>& dpi_of,
                                  const std::function<int(int index)>& add) {
  std::vector<int> chosen;
  for (int index = 0; index < pdf.page_count; ++index)
    if (PageChoiceHolds(options.pages, index + 1, pdf.page_count)) chosen.push_back(index);
  // Every chosen page within the limits before the first is rendered: a refused file adds nothing.
  for (int index : chosen) CheckPdfPage(pdf, index, dpi_of(index));
  for (size_t done = 0; done < chosen.size(); ++done) {
    // With three chosen pages this reports 0, 1 and 2 of 3; completion shows only in the import's
    // return.
    if (options.progress) options.progress(static_cast<int>(done), static_cast<int>(chosen.size()));
    if (options.cancel && options.cancel())
      RefuseIntake(
          "PDF", pdf.name,
          "the import was stopped after " + std::to_string(done) + " of " + std::to_string(chosen.size()) + " pages");
    const int index = chosen[done];
    if (add(index)) continue;
    // GuardedPdfIntake cleared this text at the start, so a reason found here comes from this
    // import.
    const std::string& why = batch.GetLastIntakeError();
    throw std::runtime_error("PDF '" + pdf.name + "': page " + std::to_string(index + 1) + " cannot be added" +
                             (why.empty() ? std::string() : ": " + why));
  }
  // Comes before taken_ is set, so an exception while keeping the document still takes the pages
  // back.
  KeepPdfDocument(*this);
  taken_ = true;
}

std::string PdfIntakeName(const std::string& path, const PdfIntakeOptions& options) {
  return GetFileNamePart(options.source_name.empty() ? path : options.source_name);
}

int GuardedPdfIntake(const char* where, C_Varnex_Batch& batch, const std::function<int()>& body) {
  batch.SetLastIntakeError("");
  std::string reason;
  const int result = CoreGuard(where, reason, body);
  // Replaces whatever a page step left in the batch; AddChosenPages has already copied that text
  // into its exception.
  batch.SetLastIntakeError(reason);
  return result;
}

// Out-of-range values are replaced, not clamped: 9 and 1201 both give 300, while 10 and 1200 stay.
// Applying it twice changes nothing.
int PdfRenderDpi(int resolution) { return resolution < 10 || resolution > 1200 ? 300 : resolution; }

int AddRenderedPdfPage(PdfIntakeRun& run, int index, int resolution) {
  const int dpi = PdfRenderDpi(resolution);
  poppler::page_renderer renderer;
  renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
  renderer.set_image_format(FormatOf(run.options.color));
  std::unique_ptr<poppler::page> page(run.pdf.document->create_page(index));
  if (!page) return 0;
  poppler::image image = renderer.render_page(page.get(), dpi, dpi);
  return AddPdfPageImage(run, image, dpi, index, false);
}

int AddPdfPageImage(PdfIntakeRun& run, const poppler::image& image, int dpi, int index, bool image_page) {
  const std::string file = MakeTempFileName(std::filesystem::temp_directory_path().string(), "varn_pdf_", ".png");
  // The name is tested first so that nothing is saved without one; a failed save may leave a
  // partial file, hence the removal.
  if (file.empty() || !image.is_valid() || !image.save(file, "png", dpi)) {
    std::filesystem::remove(file);
    return 0;
  }
  // AddElementToJob must be finished with the file when it returns, as it is deleted next.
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

int varn_AddPdfConvertToImageO2Sol(C_Varnex_Batch& batch, const std::string& path, const PdfIntakeOptions& options) {
  return GuardedPdfIntake("varn_AddPdfConvertToImage", batch, [&] {
    PdfIntakeRun run(batch, path, options);
    const int dpi = PdfRenderDpi(options.resolution);
    // One resolution serves both check and rendering: at 300 dpi, a page 612 points wide is
    // checked as 2550 pixels.
    run.AddChosenPages([dpi](int) { return dpi; }, [&](int index) { return AddRenderedPdfPage(run, index, dpi); });
    return 1;
  });
}
