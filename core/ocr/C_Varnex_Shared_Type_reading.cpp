// A document type's zones read from a batch's pages: the type names the call, the reading
// stage's zone reader does it.
#include "batch/C_Varnex_Batch.h"
#include "batch/varn_item.h"
#include "job/C_Varnex_Shared_Type.h"
#include "job/C_Varnex_Shared_Type_DataField.h"
#include "ocr/varn_zone_reader.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr int kDefaultPageDpi = 200;

int Pixels(float millimetres, int dpi) { return static_cast<int>(std::lround(millimetres * dpi / 25.4)); }

// The page of the first linked trigger found on one of the document's pages, with the zone moved
// to where the trigger puts it; else the first page of the zone's rule. Null when none.
varn_item* PageOfZone(varn_item& document, C_Varnex_Shared_Type_DataField& zone, C_Varnex_Batch* batch) {
  for (const std::string& name : zone.LinkedTriggerNames())
    for (int p = 0; p < document.get_item_count(); ++p) {
      varn_item* page = document.get_item(p);
      if (page->get_FieldValue("trigger_stat_" + name) != "1") continue;
      C_Varnex_Shared_Type::C_Varnex_Shared_Type_DataField_CheckUpdatedLinkedPosition(&zone, page, nullptr, nullptr,
                                                                                      batch);
      return page;
    }
  const int page = zone.FirstPageShown(document.get_item_count());
  return page > 0 ? document.get_item(page - 1) : nullptr;
}

// Readers lent for one reading each: a reader keeps its Tesseract engine and last page between
// readings, and is never used by two readings at once. (A reader per thread would not do: a
// session's reading may wait for its browser and go on on another thread, while another reading
// runs on the first.)
class ZoneReaderPool {
 public:
  std::unique_ptr<varn_zone_reader> Take() {
    std::lock_guard lock(mutex_);
    if (free_.empty()) return std::make_unique<varn_zone_reader>();
    std::unique_ptr<varn_zone_reader> reader = std::move(free_.back());
    free_.pop_back();
    return reader;
  }
  void Give(std::unique_ptr<varn_zone_reader> reader) {
    std::lock_guard lock(mutex_);
    if (free_.size() < kKept) free_.push_back(std::move(reader));
  }

 private:
  static constexpr size_t kKept = 8;
  std::mutex mutex_;
  std::vector<std::unique_ptr<varn_zone_reader>> free_;
};

ZoneReaderPool& ZoneReaders() {
  static ZoneReaderPool pool;
  return pool;
}

}  // namespace

int C_Varnex_Shared_Type::ReadOCRFields(varn_item* document, const std::string& datafield, C_Varnex_Batch* batch) {
  std::unique_ptr<varn_zone_reader> reader = ZoneReaders().Take();
  const int read = ReadOCRFields(document, datafield, batch, *reader, kDefaultPageDpi);
  ZoneReaders().Give(std::move(reader));
  return read;
}

int C_Varnex_Shared_Type::ReadOCRFields(varn_item* document, const std::string& datafield, C_Varnex_Batch* batch,
                                        varn_zone_reader& reader, int default_dpi) {
  C_Varnex_Shared_Type_DataField* field = GetField(datafield);
  if (!document || !batch || !field || !field->has_zone) return 0;
  C_Varnex_Shared_Type_DataField zone = *field;
  varn_item* page = PageOfZone(*document, zone, batch);
  if (!page) return 0;
  int dpi = std::atoi(page->get_FieldValue("ImageDpi").c_str());
  if (dpi <= 0) dpi = default_dpi;
  const cv::Rect rect(Pixels(zone.left, dpi), Pixels(zone.top, dpi), Pixels(zone.right - zone.left, dpi),
                      Pixels(zone.bottom - zone.top, dpi));
  return reader.ReadField(*batch, document, zone, page, rect, dpi);
}
