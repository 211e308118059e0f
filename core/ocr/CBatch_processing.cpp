#include "CBatch_processing.h"

#include "batch/C_Varnex_Batch.h"
#include "batch/varn_fs.h"
#include "job/C_Varnex_Job.h"
#include "job/C_Varnex_Shared_Type.h"
#include "log/CoreLog.h"
#include "varn_zone_reader.h"

#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>

namespace {

std::vector<std::string> Steps(const std::string& text) {
  std::vector<std::string> steps;
  std::stringstream in(text);
  for (std::string step; std::getline(in, step, ';');)
    if (!step.empty()) steps.push_back(step);
  if (steps.empty()) steps.push_back("FIELDREAD");
  return steps;
}

// The page a zone is read on: the first of the document that its page rule shows it on.
varn_item* FirstPageOfZone(varn_item& document, const C_Varnex_Shared_Type_DataField& field) {
  const int count = document.get_item_count();
  for (int p = 1; p <= count; ++p)
    if (field.ShowOnPage(p, count)) return document.get_item(p - 1);
  return nullptr;
}

int Pixels(float millimetres, int dpi) { return static_cast<int>(std::lround(millimetres * dpi / 25.4)); }

// Signals the caller's event however processing ends.
struct SignalOnExit {
  varn_event* event;
  ~SignalOnExit() {
    if (event) event->Set();
  }
};

}  // namespace

CBatch_processing::CBatch_processing(varn_client& client) : client_(client) {}

int CBatch_processing::process_batch(C_Varnex_Batch* batch, const std::vector<varn_item*>* pages, int /*flag*/,
                                     const std::string& steps) {
  SignalOnExit signal{completion_event};
  result_status_.clear();
  if (!batch || !batch->IsLoaded()) return 0;
  varn_fs& fs = batch->GetFS();
  std::vector<varn_item*> chosen;
  if (pages) {
    chosen = *pages;
  } else {
    for (int d = 0; d < fs.get_item_count(); ++d)
      for (int p = 0; p < fs.get_item(d)->get_item_count(); ++p) chosen.push_back(fs.get_item(d)->get_item(p));
  }
  varn_zone_reader reader;
  for (const std::string& step : Steps(steps)) {
    if (step != "FIELDREAD") {
      LogCoreError("CBatch_processing::process_batch", "the step " + step + " is not available; skipped");
      continue;
    }
    std::set<varn_item*> documents;
    for (varn_item* page : chosen) {
      if (!std::filesystem::exists(page->get_WordsFile())) reader.WritePageWords(page);
      if (varn_item* document = fs.find_item_parent(page, 0)) documents.insert(document);
    }
    for (varn_item* document : documents) ReadFields(*batch, document, reader);
  }
  result_status_ = "processed";
  return 1;
}

void CBatch_processing::ReadFields(C_Varnex_Batch& batch, varn_item* document, varn_zone_reader& reader) {
  std::string type_id = document->get_FieldValue("shared_type_id");
  if (type_id.empty() || !batch.GetJob()) return;
  C_Varnex_Shared_Type type(client_);
  if (!type.Load(*batch.GetJob(), type_id)) return;
  for (const auto& field : type.fields) {
    if (!field->has_zone || !field->IsOcrEnabled()) continue;
    varn_item* page = FirstPageOfZone(*document, *field);
    if (!page) continue;
    int dpi = std::atoi(page->get_FieldValue("ImageDpi").c_str());
    if (dpi <= 0) dpi = page_dpi;
    cv::Rect zone(Pixels(field->left, dpi), Pixels(field->top, dpi), Pixels(field->right - field->left, dpi),
                  Pixels(field->bottom - field->top, dpi));
    OcrResult result;
    reader.ReadZoneToField(batch, document, field->datafield, page, zone, result);
  }
  document->set_FieldValue("sys_processed", "true", 0);
}
