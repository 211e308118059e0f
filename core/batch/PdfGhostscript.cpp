// varn_AddPdfConvertToImageGhostcript: each chosen page rendered by Ghostscript ("gs" from
// PATH, -dSAFER, one page at a time with a time limit) into a PNG of the asked colour and
// resolution, and added as a page; and the station setting that chooses it.

#include "C_Varnex_Batch.h"
#include "PdfIntake.h"
#include "PdfPages.h"

#include "client/varn_client.h"
#include "files/FileMoves.h"
#include "util/ChildProcess.h"

#include <filesystem>

namespace {

constexpr int kPageLimitMs = 120000;

const char* DeviceOf(const std::string& color) {
  if (color == "Gray" || color == "Grey") return "pnggray";
  if (color == "BW") return "pngmono";
  return "png16m";
}

// Page `index` (from 0) as a PNG file at `target`; the program's complaint in `error`.
bool RenderWithGhostscript(const std::string& path, int index, const PdfIntakeOptions& options, int dpi,
                           const std::string& target, std::string& error) {
  const std::string page = std::to_string(index + 1);
  // An absolute path never starts with "-", so Ghostscript cannot read the file as a switch.
  const std::string input = std::filesystem::absolute(path).string();
  std::string output;
  const int code = ExecuteProcAndPrint(
      {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dNOPROMPT", std::string("-sDEVICE=") + DeviceOf(options.color),
       "-r" + std::to_string(dpi), "-dFirstPage=" + page, "-dLastPage=" + page, "-dTextAlphaBits=4",
       "-dGraphicsAlphaBits=4", "-sOutputFile=" + target, input},
      kPageLimitMs, output);
  if (code == 0 && std::filesystem::exists(target)) return true;
  error = code == kProcNotStarted ? "Ghostscript (gs) cannot be started"
          : code == kProcTimedOut ? "Ghostscript stopped at its time limit on page " + page
                                  : "Ghostscript failed on page " + page + ": " + output;
  return false;
}

// Page `index` rendered by Ghostscript and added; a page Ghostscript cannot render leaves
// its complaint as the batch's intake error.
int AddGhostscriptPage(PdfIntakeRun& run, int index, int dpi) {
  const std::string file = MakeTempFileName(std::filesystem::temp_directory_path().string(), "varn_gs_", ".png");
  std::string error;
  const bool rendered = !file.empty() && RenderWithGhostscript(run.path, index, run.options, dpi, file, error);
  const int added = rendered ? AddPdfPageFile(run, file, index, false) : 0;
  std::filesystem::remove(file);
  if (!rendered) run.batch.SetLastIntakeError(error);
  return added;
}

}  // namespace

int varn_AddPdfConvertToImageGhostcript(C_Varnex_Batch& batch, const std::string& path,
                                        const PdfIntakeOptions& options) {
  return GuardedPdfIntake("varn_AddPdfConvertToImageGhostcript", batch, [&] {
    PdfIntakeRun run(batch, path, options);
    const int dpi = PdfRenderDpi(options.resolution);
    run.AddChosenPages([dpi](int) { return dpi; }, [&](int index) { return AddGhostscriptPage(run, index, dpi); });
    return 1;
  });
}

bool varn_PdfUseGhostscript(varn_client& client) { return client.GetConfigValue("station_pdf_ghostscript") == "true"; }
