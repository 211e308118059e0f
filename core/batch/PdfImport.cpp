// A PDF imported by a job's settings: the input server's job folders, hot-folder tasks and
// mail attachments all take a PDF this way.

#include "PdfIntake.h"

#include "job/qmk_job.h"
#include "log/CoreLog.h"

#include <cstdlib>
#include <filesystem>

namespace {

// get_param hands its value back through a reference argument; returning it lets each setting be
// compared or converted in a single expression.
std::string Param(varn_client& client, const std::string& job_id, const std::string& key,
                  const std::string& default_value) {
  std::string value;
  qmk_job::get_param(client, job_id, key, value, default_value);
  return value;
}

}  // namespace

PdfImportSettings varn_PdfImportSettingsOfJob(varn_client& client, const std::string& job_id,
                                              const std::string& default_resolution) {
  PdfImportSettings settings;
  settings.mode = Param(client, job_id, "hotfolder_opt_imageextraction", "auto");
  settings.orientate = Param(client, job_id, "hotfolder_OrientateAuto", "0") == "1";
  PdfIntakeOptions& intake = settings.intake;
  intake.pages = Param(client, job_id, "hotfolder_Pages", "1-");
  intake.color = Param(client, job_id, "hotfolder_opt_pdf_color", "Color");
  // atoi gives 0 for text without a leading number, and PdfRenderDpi later turns 0 into 300, so
  // such a value does not fall back to default_resolution.
  intake.resolution = std::atoi(Param(client, job_id, "hotfolder_opt_pdf_res", default_resolution).c_str());
  intake.extract_text = Param(client, job_id, "hotfolder_ExtractText", "1") == "1";
  intake.omit_text_in_images = Param(client, job_id, "hotfolder_ExtractTextOmitInImages", "1") == "1";
  std::string keep_page = Param(client, job_id, "hotfolder_SaveOriginalPDF_Page", "1");
  // Only an empty page setting gives way to this broader key; a stored "0" stands and keeps no
  // page.
  if (keep_page.empty()) keep_page = Param(client, job_id, "hotfolder_SaveOriginalPDF", "1");
  intake.keep_page = keep_page == "1";
  intake.keep_document = Param(client, job_id, "hotfolder_SaveOriginalPDF_Document", "0") == "1";
  return settings;
}

bool varn_ImportPdf(varn_client& client, C_Varnex_Batch& batch, const std::string& path,
                    const PdfImportSettings& settings, std::string* used) {
  PdfIntakeOptions options = settings.intake;
  // Filled in before a straightened copy can replace the path, so the pages and any refusal name
  // the original and not the temporary file.
  if (options.source_name.empty()) options.source_name = path;
  std::string mode = settings.mode;
  if (mode == "auto") {
    // Both 0 and -1 lead to "convert"; for a file that cannot be read, the opening checks of that
    // route then give the reason.
    mode = varn_PdfCheckType(client, path) == 1 ? "extract" : "convert";
    // A scanned PDF's text layer (if any) is not what its pages show.
    if (mode == "extract" && options.extract_text && options.omit_text_in_images) options.extract_text = false;
  }
  // Any mode other than "extract" counts as "convert". The answer is set before the import starts,
  // so the caller has it even when the import fails.
  if (used) *used = mode == "extract" ? "extract" : "convert";
  const std::string straightened = settings.orientate ? varn_CheckPDFOrientation(client, path) : "";
  const std::string& source = straightened.empty() ? path : straightened;
  bool added = false;
  if (mode == "extract")
    added = varn_AddPdfExtractImagesDrop(batch, source, options) != 0;
  else if (varn_PdfUseGhostscript(client))
    added = varn_AddPdfConvertToImageGhostcript(batch, source, options) == 1;
  else
    added = varn_AddPdfConvertToImageO2Sol(batch, source, options) == 1;
  // The temporary copy must last until the import returns, because pages are read from it
  // throughout. With an error code, a failed deletion does not throw and the import's result
  // stands.
  std::error_code ignored;
  if (!straightened.empty()) std::filesystem::remove(straightened, ignored);
  return added;
}
