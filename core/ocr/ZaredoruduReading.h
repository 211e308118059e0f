#pragma once
// The processing steps "PATTERNBTREAD" and "PATTERNREAD": each field with a Zaredor-Udu table
// (C_Varnex_Job::PatternListOf) is searched for on the document's pages. Every pattern of the
// table whose scope fits the document (global, its type, its master-key value) and whose
// label stands on a page gives a scored candidate; the candidates are kept with the document
// (pat_res_candidate), and the best active one above its threshold fills the field. Before the
// type ("PATTERNBTREAD") only the Zaredor-Udu key fields and the fields read before the type
// are searched; the key fields always come first, since the master-key value they give
// narrows the others' patterns. The rules are in ../docs/core.md ("Zaredor-Udu reading").

#include "PageLines.h"
#include "ZaredoruduSearch.h"
#include "pat_res_candidate_list.h"
#include "pat_res_scoring_learning.h"

#include "client/varn_label_pattern.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class C_Varnex_Batch;
class varn_client;
class varn_item;
class varn_user_field_info;
class varn_zone_reader;

class ZaredoruduReading {
 public:
  // A candidate's score: the label's match quality times its value's nearness, plus a little
  // for each time a user took the pattern on documents of the same master key or type.
  static constexpr double kDefaultThreshold = 0.4;  // for patterns without a SCORE_MIN
  static constexpr double kNearness = 12;           // label heights at which nearness is 1/e
  static constexpr double kTakenBonus = 0.05;       // per user decision, at most kTakenBonusMax
  static constexpr double kTakenBonusMax = 0.2;
  static constexpr const char* kEngine = "Zaredor-Udu";  // "FIELD_OCR_ENGINE_<f>" of a value read

  ZaredoruduReading(varn_client& client, C_Varnex_Batch& batch);
  ~ZaredoruduReading();

  // Reads the document's fields; `before_type` for "PATTERNBTREAD". The number of fields filled.
  int ReadDocument(varn_item* document, bool before_type);

  // Reads a value of the kind again from the image of a page (from 0) in the box (pixels);
  // false when what it reads makes none.
  using ValueReader =
      std::function<bool(size_t page, const PageBox& box, zaredorudu::ValueKind kind, std::string& value)>;

  // The candidates of the patterns on the pages (page words as lines, first page first), for
  // a document of the type and master-key value; unusable expressions are added to `errors`.
  // With `read_again`, a date or amount label beside whose words make no value of its kind
  // ("04, 108/2026") has those words (the phrase at its side) read again from the image.
  std::vector<pat_res_candidate> Candidates(const std::vector<varn_label_pattern>& patterns,
                                            const std::vector<std::vector<PageLine>>& pages, const std::string& type_id,
                                            std::vector<std::string>& errors, const ValueReader& read_again = {});
  // Scores from the user decisions of the table, marks the ignored candidates and selects the
  // best; its index, or -1 when none may fill the field.
  static int Choose(std::vector<pat_res_candidate>& candidates, const std::vector<varn_label_pattern>& patterns,
                    const std::vector<pat_res_scoring_learning::Decision>& decisions, const std::string& masterkey,
                    const std::string& type_id);

 private:
  struct Table {
    bool loaded = false;
    long long id = 0;
    std::vector<varn_label_pattern> patterns;
    std::vector<pat_res_scoring_learning::Decision> decisions;
  };
  Table& TableOf(const std::string& name);
  std::vector<varn_user_field_info*> FieldsToRead(bool before_type) const;
  bool ReadField(varn_item* document, const varn_user_field_info& field,
                 const std::vector<std::vector<PageLine>>& pages);
  bool ReadingDisabled(const std::string& masterkey, const std::string& field) const;
  std::string TriggerOf(const std::string& field) const;
  // The chosen candidate's date or amount read again from the page image (its value's
  // box without ruling lines and dust, OCR held to the kind's characters), taken when it still
  // makes a value of the kind: the page's words often carry a speck read as "-" or ".".
  void ReadValueAgain(varn_item* page, const std::vector<varn_label_pattern>& patterns, pat_res_candidate& candidate);
  // A date or amount in the box of the page read again as above; false when it makes none.
  bool ReadBoxAgain(varn_item* page, zaredorudu::ValueKind kind, const PageBox& box, std::string& value);

  varn_client& client_;
  C_Varnex_Batch& batch_;
  pat_res_scoring_learning learning_;
  std::map<std::string, Table> tables_;
  std::map<std::string, std::set<std::string>> ignored_by_type_;
  std::unique_ptr<varn_zone_reader> reader_;
};
