/*
 * Fills a document's fields from texts found beside known labels: it finds each label pattern on
 * the pages, takes the value next to it or a constant the pattern carries, scores the finds and
 * writes the best one to the field. ReadDocument loads the lines of the pages once and hands them
 * to ReadField, which runs Candidates, then Choose, saves the scored list and applies the winner.
 * Choose changes scores and marks in place, so it must run once per list and before the list is
 * saved. Loaded tables, with their decisions, and the ignore lists per type stay cached in the
 * object across documents.
 */
#include "ZaredoruduReading.h"

#include "ZaredoruduResult.h"
#include "ZaredoruduSearch.h"
#include "batch/C_Varnex_Batch.h"
#include "batch/varn_item.h"
#include "client/varn_client.h"
#include "client/varn_patterns_man.h"
#include "job/C_Varnex_Job.h"
#include "job/C_Varnex_Shared_OCR_Trigger.h"
#include "job/varn_masterkey_params.h"
#include "job/varn_user_field_info.h"
#include "log/CoreLog.h"
#include "varn_HOCR.h"
#include "varn_zone_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

// Applied per pattern and page: of 14 hits on a page the first 10, in the order FindLabel gives
// them, are kept.
constexpr size_t kHitsPerPattern = 10;  // label places looked at on one page

// The words at the label's side that make no date or amount, read again from the image.
bool ValueReadAgain(const std::vector<PageLine>& lines, const zaredorudu::LabelHit& label,
                    const zaredorudu::ValueRule& rule, size_t page, const ZaredoruduReading::ValueReader& read_again,
                    zaredorudu::ValueHit& value) {
  // ReadBoxAgain has a character set for dates and amounts only, so other kinds would fail there
  // anyway.
  if (!read_again || (rule.kind != zaredorudu::ValueKind::Date && rule.kind != zaredorudu::ValueKind::Amount))
    return false;
  std::string error;
  zaredorudu::ValueHit words;
  // Phrase takes the words in the rule's direction whatever their form, which gives a box to read.
  // The error stays local, so a failure here does not end the pattern's search in Candidates.
  if (!zaredorudu::FindValue(lines, label, {zaredorudu::ValueKind::Phrase, rule.direction}, "", words, error))
    return false;
  // Only the text is replaced; box and distance stay those of the phrase, and Candidates scores by
  // that distance. On failure the caller's value is untouched.
  if (!read_again(page, words.box, rule.kind, words.value)) return false;
  value = words;
  return true;
}

// The order left, top, right, bottom is the one ReadValueAgain relies on when it turns the
// rectangle back into a PageBox.
void SetRect(int rect[4], const PageBox& box) {
  rect[0] = box.left, rect[1] = box.top, rect[2] = box.right, rect[3] = box.bottom;
}

// Fills what the label alone tells; result, data_rect and score are left to Candidates. Only the
// text "0" makes a pattern inactive, so an empty setting counts as active.
pat_res_candidate CandidateOf(const varn_label_pattern& pattern, const zaredorudu::LabelHit& label, int page) {
  pat_res_candidate c;
  c.pattern_guid = pattern.guid;
  c.label = pattern.pattern;
  c.text = label.text;
  SetRect(c.text_rect, label.box);
  c.page = page;
  c.active = pattern.active == "0" ? 0 : 1;
  c.key_type = pattern.key_type;
  return c;
}

// An empty restriction fits every document, and both must fit. A pattern with type "A" and no
// master key serves all master keys of type "A"; one with a master key is out when the document
// has none.
bool InScope(const varn_label_pattern& pattern, const std::string& masterkey, const std::string& type_id) {
  return (pattern.type_id.empty() || pattern.type_id == type_id) &&
         (pattern.masterkey.empty() || pattern.masterkey == masterkey);
}

// The text must be longer than the end, so something is always left in front of it for Choose to
// compare.
bool EndsWith(const std::string& text, const std::string& end) {
  return !end.empty() && text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Every page adds an entry, even one without words, so index p always stands for page p + 1.
std::vector<std::vector<PageLine>> DocumentLines(varn_item* document) {
  std::vector<std::vector<PageLine>> pages;
  for (int p = 0; p < document->get_item_count(); ++p) {
    varn_HOCR words;
    words.load(document->get_item(p)->get_WordsFile(), 1);
    pages.push_back(PageLines(words.words()));
  }
  return pages;
}

}  // namespace

ZaredoruduReading::ZaredoruduReading(varn_client& client, C_Varnex_Batch& batch)
    : client_(client), batch_(batch), learning_(client) {}

ZaredoruduReading::~ZaredoruduReading() = default;

// An empty name gives an entry that is never loaded, which ReadField takes as nothing to read.
ZaredoruduReading::Table& ZaredoruduReading::TableOf(const std::string& name) {
  Table& table = tables_[name];
  if (table.loaded || name.empty()) return table;
  varn_patterns_list list;
  varn_patterns_man& patterns = client_.patterns_man();
  // After a failure the entry stays unloaded, so the next field that uses the table tries again.
  if (!patterns.fill_pattern_list(name, list, "", "", batch_.GetBatchEntityID(), "", 0, "", "", "", "", "")) {
    LogCoreError("ZaredoruduReading", "the Zaredor-Udu table " + name + " cannot be read: " + patterns.GetLastError());
    return table;
  }
  table.loaded = true;
  table.id = patterns.get_pattern_List_ID(name);
  table.patterns = std::move(list.items);
  // The decisions are looked up by the table's id, which must therefore be set first.
  table.decisions = learning_.Decisions(table.id);
  return table;
}

// The itag fields come first because ReadField asks for the master key and type anew for each
// field, and so sees what earlier fields wrote. The before_type filter does not apply to them. The
// pointers remain owned by the job.
std::vector<varn_user_field_info*> ZaredoruduReading::FieldsToRead(bool before_type) const {
  const C_Varnex_Job& job = *batch_.GetJob();
  std::vector<varn_user_field_info*> keys, others;
  for (const auto& field : job.fields) {
    if (C_Varnex_Job::PatternListOf(*field).empty()) continue;
    const bool key =
        std::find(job.itag_fields.begin(), job.itag_fields.end(), field->GetName()) != job.itag_fields.end();
    if (key)
      keys.push_back(field.get());
    else if (!before_type || job.IsExecutedBeforeType(field->GetName()))
      others.push_back(field.get());
  }
  keys.insert(keys.end(), others.begin(), others.end());
  return keys;
}

// The switch is kept per master key, job and field; without a master key nothing is disabled, and
// only "1" disables.
bool ZaredoruduReading::ReadingDisabled(const std::string& masterkey, const std::string& field) const {
  if (masterkey.empty()) return false;
  C_Varnex_Job& job = *batch_.GetJob();
  return varn_masterkey_params(client_, job)
             .get_key_value(masterkey, job.GetGuid() + "_" + field + "_itag_read_disabled", 0, 1) == "1";
}

// The first trigger in the job's order that is linked to the field and not owned by a type wins;
// otherwise the name is built from the field's.
std::string ZaredoruduReading::TriggerOf(const std::string& field) const {
  for (const auto& trigger : batch_.GetJob()->triggers)
    if (!trigger->IsTypeOwned() && trigger->linked_field == field) return trigger->trigger_name;
  return "itag_" + field;
}

int ZaredoruduReading::ReadDocument(varn_item* document, bool before_type) {
  if (!document || !batch_.GetJob()) return 0;
  const std::vector<varn_user_field_info*> fields = FieldsToRead(before_type);
  // Checked before the pages are loaded, so a job without such fields costs no reading of words.
  if (fields.empty()) return 0;
  const std::vector<std::vector<PageLine>> pages = DocumentLines(document);
  int filled = 0;
  for (const varn_user_field_info* field : fields)
    if (ReadField(document, *field, pages)) ++filled;
  return filled;
}

// Returns true only when the field was written. The candidates are saved even if none wins or the
// field keeps its present value.
bool ZaredoruduReading::ReadField(varn_item* document, const varn_user_field_info& field,
                                  const std::vector<std::vector<PageLine>>& pages) {
  const std::string& name = field.GetName();
  Table& table = TableOf(batch_.GetCurrentPatternTable(&field, document));
  if (!table.loaded) return false;
  const std::string masterkey = batch_.GetDocMasterKey(document, 0);
  if (ReadingDisabled(masterkey, name)) return false;
  const std::string type_id = document->get_FieldValue("shared_type_id", "");
  std::vector<varn_label_pattern> patterns;
  // The patterns in scope are copied, so the cached table stays complete for documents with
  // another type or master key.
  for (const varn_label_pattern& pattern : table.patterns)
    if (InScope(pattern, masterkey, type_id)) patterns.push_back(pattern);
  std::vector<std::string> errors;
  // Page indexes are 0-based here, while a candidate's page is 1-based.
  const ValueReader read_again = [&](size_t page, const PageBox& box, zaredorudu::ValueKind kind, std::string& value) {
    return ReadBoxAgain(document->get_item(static_cast<int>(page)), kind, box, value);
  };
  std::vector<pat_res_candidate> candidates = Candidates(patterns, pages, type_id, errors, read_again);
  const int best = Choose(candidates, patterns, table.decisions, masterkey, type_id);
  save_pat_res_candidate_vector(name, document, candidates);
  bool filled = false;
  const std::string value = document->get_FieldValue(name, "");
  // A field that already has a value is overwritten only if its engine mark says this reading
  // wrote it; values from elsewhere stay.
  if (best >= 0 && (value.empty() || document->get_FieldValue("FIELD_OCR_ENGINE_" + name, "") == kEngine)) {
    pat_res_candidate& c = candidates[static_cast<size_t>(best)];
    varn_item* page = document->get_item(c.page - 1);
    ReadValueAgain(page, patterns, c);
    filled = ApplyZaredoruduCandidate(batch_, document, page, name, TriggerOf(name), c) != 0;
    if (filled) {
      document->set_FieldValue("FIELD_OCR_ENGINE_" + name, kEngine, 0);
      document->set_FieldValue("FIELD_OCR_VALUE_" + name, c.text, 0);
      // The confidence is a whole percentage: a score of 0.874 is stored as "87".
      document->set_FieldValue("FIELD_OCR_CONF_" + name, std::to_string(std::lround(c.score * 100)), 0);
    }
  }
  std::string message;
  for (const std::string& error : errors) message += (message.empty() ? "" : "; ") + error;
  if (!message.empty()) {
    document->set_FieldValue("sysval_lk_err_" + name, message, 0);
    LogCoreError("ZaredoruduReading", "field " + name + " of document " + document->get_guid() + ": " + message);
  }
  return filled;
}

// Reads the winner's value once more from the image. A constant pattern has no rule and returns
// early, and a failed reading leaves the value found in the words.
void ZaredoruduReading::ReadValueAgain(varn_item* page, const std::vector<varn_label_pattern>& patterns,
                                       pat_res_candidate& candidate) {
  const auto pattern = std::find_if(patterns.begin(), patterns.end(),
                                    [&](const varn_label_pattern& p) { return p.guid == candidate.pattern_guid; });
  zaredorudu::ValueRule rule;
  if (!page || pattern == patterns.end() || !zaredorudu::RuleOfToken(pattern->value, rule)) return;
  const int* r = candidate.data_rect;
  std::string value;
  if (ReadBoxAgain(page, rule.kind, {r[0], r[1], r[2], r[3]}, value)) candidate.result = value;
}

// Succeeds only if the kind has a character set, the image exists, the line can be read and its
// text is a valid value of that kind.
bool ZaredoruduReading::ReadBoxAgain(varn_item* page, zaredorudu::ValueKind kind, const PageBox& box,
                                     std::string& value) {
  // Codes are left as the page's words have them: read alone, with any character allowed,
  // they fare no better.
  static const std::map<zaredorudu::ValueKind, std::string> characters = {
      {zaredorudu::ValueKind::Date, "0123456789./-"}, {zaredorudu::ValueKind::Amount, "0123456789.,-"}};
  const auto allowed = characters.find(kind);
  std::error_code error;
  if (!page || allowed == characters.end() || !std::filesystem::exists(page->get_ImageFile(), error)) return false;
  // The value's words with a third of their height around them.
  const int margin = box.Height() / 3;
  // A box 30 pixels high has a margin of 10, so the area read is 20 pixels wider and higher than
  // the box.
  const int dpi = std::atoi(page->get_FieldValue("ImageDpi").c_str());
  // Created at the first reading that needs it and then kept for later ones.
  if (!reader_) reader_ = std::make_unique<varn_zone_reader>();
  OcrResult read;
  return reader_->ReadTextLine(
             page->get_ImageFile(),
             cv::Rect(box.left - margin, box.top - margin, box.Width() + 2 * margin, box.Height() + 2 * margin), dpi,
             allowed->second, read) &&
         zaredorudu::ValueOfKind(kind, read.text, value);
}

std::vector<pat_res_candidate> ZaredoruduReading::Candidates(const std::vector<varn_label_pattern>& patterns,
                                                             const std::vector<std::vector<PageLine>>& pages,
                                                             const std::string& type_id,
                                                             std::vector<std::string>& errors,
                                                             const ValueReader& read_again) {
  // The learning is asked once per type; later calls for the same type use the cached set.
  auto ignored = ignored_by_type_.find(type_id);
  if (ignored == ignored_by_type_.end())
    ignored = ignored_by_type_.emplace(type_id, learning_.IgnoredOnType(type_id)).first;
  std::vector<pat_res_candidate> candidates;
  for (const varn_label_pattern& pattern : patterns) {
    zaredorudu::ValueRule rule;
    // A pattern value that names no rule is itself the result, and finding the label is enough.
    const bool constant = !zaredorudu::RuleOfToken(pattern.value, rule);
    std::string error;
    // The first error ends the pattern's search on all pages, so it is reported once; candidates
    // already found stay in the list.
    for (size_t p = 0; p < pages.size() && error.empty(); ++p) {
      std::vector<zaredorudu::LabelHit> hits =
          zaredorudu::FindLabel(pages[p], pattern.pattern, pattern.fuzzy, pattern.alone != 0);
      if (hits.size() > kHitsPerPattern) hits.resize(kHitsPerPattern);
      for (const zaredorudu::LabelHit& hit : hits) {
        pat_res_candidate c = CandidateOf(pattern, hit, static_cast<int>(p) + 1);
        if (constant) {
          c.result = pattern.value;
          SetRect(c.data_rect, hit.box);
          c.score = hit.quality;
        } else {
          zaredorudu::ValueHit value;
          const bool found = zaredorudu::FindValue(pages[p], hit, rule, pattern.regexp, value, error);
          if (!error.empty()) break;
          if (!found && !ValueReadAgain(pages[p], hit, rule, p, read_again, value)) continue;
          c.result = value.value;
          SetRect(c.data_rect, value.box);
          // The score falls with distance: a hit of quality 0.9 keeps 0.9 at distance 0 and drops
          // to about 0.33 at distance kNearness.
          c.score = hit.quality * std::exp(-value.distance / kNearness);
        }
        // Ignored candidates stay in the list with their reason; Choose passes over them.
        if (ignored->second.count(pattern.guid)) c.ignored = 1, c.ignored_type = type_id;
        candidates.push_back(std::move(c));
      }
    }
    if (!error.empty()) errors.push_back("Zaredor-Udu \"" + pattern.pattern + "\": " + error);
  }
  return candidates;
}

// Returns the index of the winner, or -1 when no candidate qualifies.
int ZaredoruduReading::Choose(std::vector<pat_res_candidate>& candidates,
                              const std::vector<varn_label_pattern>& patterns,
                              const std::vector<pat_res_scoring_learning::Decision>& decisions,
                              const std::string& masterkey, const std::string& type_id) {
  auto present = [&](const std::string& guid) {
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](const pat_res_candidate& c) { return c.pattern_guid == guid; });
  };
  for (pat_res_candidate& c : candidates) {
    int taken = 0;
    // A "take" decision that fits both master key and type counts once. For "ignore", a pair key
    // "AB" with other guid "B" drops candidate "A", but only if "B" was also found in this
    // document.
    for (const auto& d : decisions) {
      if (d.kind == "take" && d.guid == c.pattern_guid &&
          ((!masterkey.empty() && d.masterkey == masterkey) || (!type_id.empty() && d.type_id == type_id)))
        ++taken;
      // "Ignore c next to o": kept as o's guid, the pair c + o and o.
      if (d.kind == "ignore" && EndsWith(d.pair_key, d.other_guid) &&
          d.pair_key.substr(0, d.pair_key.size() - d.other_guid.size()) == c.pattern_guid && present(d.other_guid))
        c.ignored = 1;
    }
    // The bonus has its own cap and the sum ends at 1.0. It is added before the threshold test, so
    // earlier takes can lift a weak candidate over it.
    c.score = std::min(1.0, c.score + std::min(kTakenBonusMax, kTakenBonus * taken));
    c.selected = 0;
  }
  int best = -1;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const pat_res_candidate& c = candidates[i];
    auto pattern = std::find_if(patterns.begin(), patterns.end(),
                                [&](const varn_label_pattern& p) { return p.guid == c.pattern_guid; });
    // A minimum of 0 or less means the pattern sets none, and the default applies.
    const double threshold =
        pattern != patterns.end() && pattern->score_min > 0 ? pattern->score_min : kDefaultThreshold;
    if (!c.active || c.ignored || c.score < threshold) continue;
    // The strict comparison lets the earlier candidate win a tie: of 0.8, 0.9 and 0.9 the second
    // is chosen.
    if (best < 0 || c.score > candidates[static_cast<size_t>(best)].score) best = static_cast<int>(i);
  }
  if (best >= 0) candidates[static_cast<size_t>(best)].selected = 1;
  return best;
}
