// The canvas's page and its image: the page change, the image with its resolution, its
// calibration and its words, and the encoded image the browser loads.

#include "qmk_imagew_canvas.h"

#include <webserver/session/qmk_image_encoding.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/image/PageImage.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_OCR_Trigger.h>
#include <core/log/CNFLogAv.h>
#include <core/ocr/pat_res_candidate_list.h>
#include <core/ocr/varn_HOCR.h>
#include <webui/WMemoryResource.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
// Pages whose file records no resolution are read at the page's "ImageDpi", else at this one,
// as the core's zone reading does.
constexpr double kDefaultDpi = 200;
constexpr int kJpegQuality = 50;

void LogError(const std::string& method, const std::string& text) {
  CNFLogAv log(kTraceModule, method);
  log.syslog(__FILE__, __LINE__, CNFLogAv::kError, text);
}

// The error_code overload keeps a bad path from throwing; an empty path, a folder or a failed
// query all count as no file.
bool FileExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// A null page, an empty field and text that is not a number all read as 0 and so end at 200.
double PageDpi(const varn_item* page) {
  const int dpi = page ? std::atoi(page->get_FieldValue("ImageDpi").c_str()) : 0;
  return dpi > 0 ? dpi : kDefaultDpi;
}

// A 1-bit page as a bilevel PNG; any other page as JPEG at quality 50.
bool EncodePage(const cv::Mat& image, bool bilevel, std::vector<unsigned char>& bytes) {
  qmk_encoder_clsid encoder;
  if (GetEncoderClsid(bilevel ? "image/png" : "image/jpeg", encoder) < 0) return false;
  if (!bilevel) return cv::imencode(encoder.extension, image, bytes, {cv::IMWRITE_JPEG_QUALITY, kJpegQuality});
  cv::Mat grey;
  if (image.channels() == 1)
    grey = image;
  else
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
  cv::Mat ink;
  // Values above 127 turn white and the rest black, so 127 becomes 0 and 128 becomes 255. The
  // result goes to its own matrix because grey may share its pixels with the caller's image.
  cv::threshold(grey, ink, 127, 255, cv::THRESH_BINARY);
  return cv::imencode(encoder.extension, ink, bytes, {cv::IMWRITE_PNG_BILEVEL, 1});
}

}  // namespace

void qmk_imagew_canvas::SetPage(varn_item* new_page, C_Varnex_Batch* new_batch) {
  // The page and batch are stored before loading starts, so asking again for a page that failed to
  // load also returns here.
  if (new_page == page && new_batch == batch) return;
  CNFLogAv log(kTraceModule, "qmk_imagew_canvas::SetPage");
  // The mutex is not recursive: whatever runs inside SetPageUnlocked, including slots of
  // OnPageViewed, must not call SetPage with a different page.
  std::lock_guard<std::mutex> lock(page_mutex);
  try {
    SetPageUnlocked(new_page, new_batch);
  } catch (const std::exception& error) {
    // A page that cannot be shown leaves the wait icon; the request goes on.
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, std::string("the page cannot be shown: ") + error.what());
  }
}

// Runs with page_mutex held. The old image, resource and words go first, so that an early return
// or an exception cannot leave them paired with the new page.
void qmk_imagew_canvas::SetPageUnlocked(varn_item* new_page, C_Varnex_Batch* new_batch) {
  batch = new_batch;
  document = nullptr;
  page = new_page;
  image_resource.reset();
  page_image.reset();
  page_words.reset();
  // Stays null when the batch has no parent for the page, which is then treated below like no page
  // at all.
  if (page && batch) document = batch->GetFS().find_item_parent(page, 0);
  // The page shown, for the page's own scripts and tests.
  setAttributeValue("data-page", document ? page->get_guid() : std::string());
  if (!page || !document) {
    CleanObjectsView();
    SetImage("", nullptr);
    return;
  }
  // Positions count from 0 and page numbers from 1, so the first page is 1.
  page_number = document->find_item_position(page) + 1;
  page_count = document->get_item_count();
  image_file = page->get_ImageFile();
  // Marked before the file check, so a page whose image is missing counts as viewed too.
  page->set_FieldValue("sys_web_viewed", "1", 0);
  OnPageViewed.emit(page);
  if (!FileExists(image_file)) {
    // The wait icon rather than the previous page's image, which is not this page.
    LogError("qmk_imagew_canvas::SetPage", "the page image " + image_file + " does not exist");
    CleanObjectsView();
    SetImage(image_file, nullptr);
    return;
  }
  // The words are loaded before SetImage because it sends them to the browser together with the
  // image.
  page_words = std::make_unique<varn_HOCR>();
  page_words->load(page->get_WordsFile(), 1);
  LoadTriggerCandidates();
  CleanObjectsView();
  SetImage(image_file, page_words.get());
  // Cleared by the first page whose file exists; a missing file returns earlier and leaves the fit
  // to the next page. Later pages are not refitted here.
  if (fit_width_pending) {
    fit_width_pending = 0;
    ZoomWidth();
  }
}

// The pattern result candidates of the document for the triggers bound to no document type.
void qmk_imagew_canvas::LoadTriggerCandidates() {
  // Relies on SetPageUnlocked having checked batch and document; it must not be called before
  // that.
  C_Varnex_Job* job = batch->GetJob();
  if (!job) return;
  int owned = 0;
  for (C_Varnex_Shared_OCR_Trigger* trigger : job->GetTriggersVector(doc_type, nullptr, owned))
    if (!trigger->IsTypeOwned())
      load_pat_res_candidate_vector(trigger->linked_field, document, trigger->pat_res_candidates);
}

// Returns 1 once the file exists, even when decoding or encoding then fails. The old image is
// closed in the browser before the file is checked, so a failure never leaves the previous page on
// view. page_words is left alone because SetPageUnlocked passes it in as the words.
int qmk_imagew_canvas::SetImage(const std::string& path, varn_HOCR* words) {
  CNFLogAv log(kTraceModule, "qmk_imagew_canvas::SetImage");
  image_resource.reset();
  page_image.reset();
  calibrated = 0;
  image_file = path;
  Call("cvClearAll");
  Call("cvCloseImage");
  if (!FileExists(path)) {
    UpdateView();
    return 0;
  }
  if (!DecodePageImage(path)) return 1;  // the browser keeps the wait icon
  // Needs the size and resolution that DecodePageImage has just stored, so it cannot move above
  // it.
  LoadCalibration();
  if (CreateImageResource(*page_image)) SendWordsAndImage(words);
  return 1;
}

bool qmk_imagew_canvas::DecodePageImage(const std::string& path) {
  cv::Mat decoded = LoadFromStream(path);
  if (decoded.empty()) {
    LogError("qmk_imagew_canvas::SetImage", "the page image " + path + " cannot be read");
    return false;
  }
  const PageImageInfo info = ReadPageImageInfo(path);
  // Each axis falls back separately: a file with 300 across and nothing down, on a page without
  // ImageDpi, is measured at 300 by 200.
  x_resolution = info.x_resolution > 0 ? info.x_resolution : PageDpi(page);
  y_resolution = info.y_resolution > 0 ? info.y_resolution : PageDpi(page);
  page_bits_per_pixel = info.bits_per_pixel;
  page_image = std::make_unique<cv::Mat>(std::move(decoded));
  return true;
}

void qmk_imagew_canvas::LoadCalibration() {
  const std::string path = CalibrationPathOf(image_file);
  const qmk_calibration_status status =
      LoadCanvasCalibration(path, page_image->cols, page_image->rows, x_resolution, y_resolution, calibration);
  // Any status but loaded leaves the page uncalibrated; the log entry below is kept for a
  // calibration that was rejected, so other outcomes pass silently.
  calibrated = status == qmk_calibration_status::loaded ? 1 : 0;
  if (status == qmk_calibration_status::unusable || status == qmk_calibration_status::implausible)
    LogError("qmk_imagew_canvas::SetImage", "the calibration " + path + " is not used");
}

// Dereferences image_resource, so SetImage calls it only after CreateImageResource has returned a
// resource. Null words send the image alone, and resolutions are rounded to the nearest integer,
// 199.6 to 200.
void qmk_imagew_canvas::SendWordsAndImage(const varn_HOCR* words) {
  if (words) {
    for (const varn_hocr_word& word : words->words())
      Call("cvHOCRAddWord", {EscapeForJs(word.text), word.left, word.top, word.right, word.bottom});
  }
  Call("cvLoadImage", {image_resource->url(), static_cast<int>(std::lround(x_resolution)),
                       static_cast<int>(std::lround(y_resolution))});
}

// The format follows the bit depth stored by the last DecodePageImage, not the matrix passed in.
// The canvas owns the returned resource, which stays valid until image_resource is reset or
// replaced.
webui::WMemoryResource* qmk_imagew_canvas::CreateImageResource(const cv::Mat& image) {
  const bool bilevel = page_bits_per_pixel == 1;
  std::vector<unsigned char> bytes;
  try {
    if (!EncodePage(image, bilevel, bytes)) bytes.clear();
  } catch (const cv::Exception& error) {
    // A throwing encoder may leave partial output; clearing it leads this failure into the same
    // empty check as a refused encoding.
    bytes.clear();
  }
  if (bytes.empty()) {
    LogError("qmk_imagew_canvas::CreateImageResource", "the page image " + image_file + " cannot be encoded");
    return nullptr;
  }
  image_resource = std::make_unique<webui::WMemoryResource>(bilevel ? "image/png" : "image/jpeg", bytes);
  std::printf("------------>Writting image buffer (%.04f kb)\n", static_cast<double>(bytes.size() / 1024));
  return image_resource.get();
}
