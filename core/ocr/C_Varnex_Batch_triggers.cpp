// The trigger finder of C_Varnex_Batch: the workspace and processing both find a document's
// triggers through it, and a document split at its pages has them found again on each part.
// It lives with the reading stage whose word search it runs.
#include "batch/C_Varnex_Batch.h"

#include "../image/PageImage.h"
#include "../job/C_Varnex_Job.h"
#include "../job/C_Varnex_Shared_OCR_Trigger.h"
#include "../job/C_Varnex_Shared_Type.h"
#include "../job/C_Varnex_Shared_Type_DataField.h"
#include "../log/CoreLog.h"
#include "TriggerSearch.h"
#include "varn_HOCR.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kDefaultDpi = 200;

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The text holds the left, top, right and bottom edges, not a width and height: a box at 10,20
// that is 30 wide and 5 high gives "10,20,40,25".
std::string RectText(const cv::Rect& rect) {
  char text[64];
  std::snprintf(text, sizeof text, "%d,%d,%d,%d", rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
  return text;
}

// The page's "ImageDpi", else the resolution its image file records, else kDefaultDpi.
double PageDpi(const varn_item& page) {
  // atof gives 0 for an empty or non-numeric field, so such a page falls through to its image
  // file.
  double dpi = std::atof(page.get_FieldValue("ImageDpi").c_str());
  if (dpi <= 0) dpi = ReadPageImageInfo(page.get_ImageFile()).x_resolution;
  return dpi > 0 ? dpi : kDefaultDpi;
}

// Leaves "trigger_stat_" alone: both callers write it themselves, and it has to say "0" after a
// miss rather than disappear.
void ForgetHit(varn_item& page, const std::string& name) {
  for (const char* key : {"trigger_rect_", "trigger_tx_", "trigger_ty_", "trigger_condition_"})
    page.delete_Field(key + name);
}

// Replaces what an earlier search left on the page. A miss ends with "trigger_stat_" at "0" and no
// position, and only an error leaves a condition behind.
void WriteHit(varn_item& page, const C_Varnex_Shared_OCR_Trigger& trigger, const TriggerHit& hit, double dpi) {
  const std::string& name = trigger.trigger_name;
  page.set_FieldValue("trigger_stat_" + name, hit.found ? "1" : "0", 0);
  ForgetHit(page, name);
  // Has to follow ForgetHit, which deletes this same key.
  if (!hit.error.empty()) page.set_FieldValue("trigger_condition_" + name, "error:" + hit.error, 0);
  if (!hit.found) return;
  page.set_FieldValue("trigger_rect_" + name, RectText(hit.rect), 0);
  // Pixels become millimetres at 25.4 to the inch: x 400 at 200 dpi is stored as "50.8000".
  page.set_FieldValue("trigger_tx_" + name, Format("%.04f", hit.rect.x * 25.4 / dpi), 0);
  page.set_FieldValue("trigger_ty_" + name, Format("%.04f", hit.rect.y * 25.4 / dpi), 0);
  page.set_FieldValue("trigger_condition_" + name, (hit.by_expression ? "regexp:" : "text:") + hit.text, 0);
}

}  // namespace

// Returns how many triggers were found, not how many pages or hits. The results also stay on the
// trigger objects, which belong to the job and are reused for the next document, so they must be
// read before the next call.
int C_Varnex_Batch::FindTriggers(varn_item* document, const std::vector<C_Varnex_Shared_OCR_Trigger*>& triggers,
                                 std::vector<varn_item*>& found_pages) {
  if (!document || triggers.empty()) return 0;
  for (C_Varnex_Shared_OCR_Trigger* trigger : triggers) {
    trigger->set_state(0);
    // -1 means not found yet. FindPageTriggers relies on it to recognise the first hit, so a value
    // left by the previous document would hide this one's.
    trigger->found_page = -1;
    document->delete_Field("trigger_page_" + trigger->trigger_name);
  }
  CoreGuard("C_Varnex_Batch::FindTriggers", [&] {
    const int count = document->get_item_count();
    for (int p = 0; p < count; ++p) FindPageTriggers(document->get_item(p), p, count, triggers, found_pages);
    return 1;
  });
  int found = 0;
  for (C_Varnex_Shared_OCR_Trigger* trigger : triggers) {
    if (trigger->found_page < 0) continue;
    // The page number counts from 0: a trigger first found on the second page is stored as "1".
    document->set_FieldValue("trigger_page_" + trigger->trigger_name, std::to_string(trigger->found_page), 0);
    ++found;
  }
  // Set even when nothing was found, because the search has rewritten fields on the pages and the
  // document.
  edited_ = 1;
  return found;
}

// The page's words are loaded once and one search serves all the triggers. `index` counts from 0,
// found_pages is appended to and never cleared here.
void C_Varnex_Batch::FindPageTriggers(varn_item* page, int index, int count,
                                      const std::vector<C_Varnex_Shared_OCR_Trigger*>& triggers,
                                      std::vector<varn_item*>& found_pages) {
  varn_HOCR words;
  words.load(page->get_WordsFile(), 1);
  const double dpi = PageDpi(*page);
  const TriggerSearch search(words.words(), dpi);
  for (C_Varnex_Shared_OCR_Trigger* trigger : triggers) {
    const std::string& name = trigger->trigger_name;
    // Page rules count from 1, hence index + 1. A page outside the rule is still written as a
    // miss, since ReadOCRFields places zones by "trigger_stat_" and would otherwise follow an old
    // hit.
    if (!PageRuleShows(trigger->PageRule(), index + 1, count)) {
      page->set_FieldValue("trigger_stat_" + name, "0", 0);
      ForgetHit(*page, name);
      continue;
    }
    const TriggerHit hit = search.Find(*trigger);
    if (!hit.error.empty())
      LogCoreError("C_Varnex_Batch::FindTriggers",
                   "trigger " + name + " on page " + page->get_guid() + ": " + hit.error);
    WriteHit(*page, *trigger, hit, dpi);
    if (!hit.found) continue;
    // Only the first page with a hit sets the trigger's own state. Later pages still get their own
    // fields, so a trigger on pages 0 and 2 keeps found_page 0 while both pages hold
    // "trigger_stat_" "1".
    if (trigger->found_page < 0) {
      trigger->found_page = index;
      trigger->set_state(1);
      trigger->found_x = static_cast<float>(hit.rect.x * 25.4 / dpi);
      trigger->found_y = static_cast<float>(hit.rect.y * 25.4 / dpi);
    }
    // All triggers of a page are handled in one go, so comparing with the last entry is enough to
    // list the page once.
    if (found_pages.empty() || found_pages.back() != page) found_pages.push_back(page);
  }
}

namespace {

// The triggers the finder looks for: not Zaredor-Udu triggers, which the pattern reading fills.
bool IsSearched(const C_Varnex_Shared_OCR_Trigger& trigger) {
  // An unnamed trigger is left out too, because the name ends each field key the finder writes.
  return trigger.linked_field.empty() && !trigger.trigger_name.empty();
}

}  // namespace

// Takes the triggers no type owns and the owned ones with trigger_forcetype "true";
// AfterTypeTriggers tests the exact opposite, so no trigger passes both. The pointers stay owned
// by the job's lists and last only as long as those do.
std::vector<C_Varnex_Shared_OCR_Trigger*> C_Varnex_Batch::BeforeTypeTriggers() {
  std::vector<C_Varnex_Shared_OCR_Trigger*> triggers;
  if (!job_) return triggers;
  auto take = [&](const varn_trigger_list& list) {
    for (const auto& trigger : list)
      if (IsSearched(*trigger) && (!trigger->IsTypeOwned() || trigger->trigger_forcetype == "true"))
        triggers.push_back(trigger.get());
  };
  take(job_->triggers);
  if (job_->TriggersKeptWithTypes()) {
    // The types' trigger lists can only be walked once the types are loaded.
    if (job_->types.empty()) job_->LoadTypesV2();
    for (const auto& type : job_->types) take(type->triggers);
  }
  return triggers;
}

int C_Varnex_Batch::ExecuteBatchDocActionsBeforeType(varn_item* document, std::vector<varn_item*>& found_pages,
                                                     int /*flag*/, int /*b*/) {
  return job_ ? FindTriggers(document, BeforeTypeTriggers(), found_pages) : 0;
}

std::vector<C_Varnex_Shared_OCR_Trigger*> C_Varnex_Batch::AfterTypeTriggers(const C_Varnex_Shared_Type& type) {
  std::vector<C_Varnex_Shared_OCR_Trigger*> triggers;
  if (!job_) return triggers;
  int owned = 0;
  for (C_Varnex_Shared_OCR_Trigger* trigger : job_->GetTriggersVector(&type, nullptr, owned))
    if (IsSearched(*trigger) && trigger->IsTypeOwned() && trigger->trigger_forcetype != "true")
      triggers.push_back(trigger);
  return triggers;
}

int C_Varnex_Batch::ExecuteBatchDocActionsAfterType(varn_item* document, std::vector<varn_item*>& found_pages,
                                                    const C_Varnex_Shared_Type* type, int /*flag*/, int /*b*/) {
  if (!job_ || !type) return 0;
  return FindTriggers(document, AfterTypeTriggers(*type), found_pages);
}

std::vector<varn_item*> C_Varnex_Batch::SplitDocumentAt(varn_item* document, const std::vector<varn_item*>& starts) {
  std::vector<varn_item*> documents{document};
  // Working from the last start to the first, each new part goes in right behind the original,
  // which keeps page order: starts p3 and p5 give first [document, p5's], then [document, p3's,
  // p5's]. The starts must therefore come in page order. A start whose split fails adds no part.
  for (auto page = starts.rbegin(); page != starts.rend(); ++page)
    if (SplitDocument(*page, 0)) documents.insert(documents.begin() + 1, fs_.find_item_parent(*page, 0));
  std::vector<varn_item*> found;
  // Page numbers and page rules are relative to the document, so a split makes the old results
  // wrong for the parts. Without a split they still hold and nothing is searched.
  if (documents.size() > 1)
    for (varn_item* part : documents) ExecuteBatchDocActionsBeforeType(part, found, 1, 0);  // on its own pages
  return documents;
}
