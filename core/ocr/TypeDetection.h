#pragma once
// The processing step "TYPEDETECT": gives each document without a type (`shared_type_id`)
// the first of
//   1. the type that a trigger forced (`sys_forcedtype` "3" with `sys_forcedtype_trigger_srcid`);
//   2. the master key's default type of the job ("def_doc_type_<job id>");
//   3. with the master-key mode on (`job_documentTypeMASTERKEYMODE`): no key makes the
//      document's status `job_masterkey_onnotdetected` and gives no type; a key's only
//      linked type with "link to existing" on (`job_documentTypeLinkToExistingOne`,
//      `sys_forcedtype` "5"); the best match among the key's linked types (step 4); a key
//      without linked types gets a new type with "always create" on
//      (`job_documentTypeAlwaysCreateTypeForMasterKey`);
//   4. the type of the job whose sample page is most like the document's first page
//      (PageLikeness), when the match is sure enough for the job's confidence level
//      (`job_types_confidence`, kLevels); the precision (`job_types_analysis`) chooses what
//      is compared: "Fast" the layout, "Balance" the layout and the words, "Precise" both on
//      a finer grid;
//   5. with learning on ("Allows to learn new document types."), when no type is even near
//      (best likeness below kUnknownBelow), a new type made from the document: named after its
//      key, its first page as the sample (with the page's words), in the status
//      `job_types_onnewtype_status`, linked to its key.
// `sys_forcedtype` tells which: "3" trigger, "1" default, "5" forced to the key's type, "0"
// recognised or learned; "sys_type_confidence" the likeness in percent (recognised). With a
// type the document records its version ("sys_processed_version") and its key's change
// stamp ("sysval_MKV"). A document left without a type goes to "manual_index" when the job
// says so (`job_set_tomanualindex_after_typedetect`). With page-level recognition on
// (`job_documentTypePageLevel`) each page also gets the type it looks like most, when sure,
// in "shared_type_page".

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PageLikeness.h"

class C_Varnex_Batch;
class C_Varnex_Job;
class C_Varnex_Shared_Type;
class TesseractEngine;
class varn_client;
class varn_item;

// The job's type-detection options.
struct TypeDetectionOptions {
  enum Precision { kPrecise = 1, kBalance = 2, kFast = 3 };
  enum Confidence { kAuto = 1000, kMedium = 1001, kHigh = 1002 };
  int precision = kBalance;
  int confidence = kAuto;
  bool learn = false;
  bool page_level = false;
  bool masterkey_mode = false;
  bool always_create_for_masterkey = false;
  bool link_to_existing = false;
  bool to_manual_index = false;
  std::string new_type_status = "toconfigure";
  std::string masterkey_not_detected = "manual_index";

  static TypeDetectionOptions Of(const C_Varnex_Job& job);
};

class TypeDetection {
 public:
  // What a page is most like: the type, its likeness and the next best type's.
  struct Match {
    std::string type_id;
    double likeness = 0;
    double runner_up = 0;
  };
  // A confidence level: the least likeness and the least lead over the next best type.
  struct Level {
    double likeness;
    double lead;
  };
  static Level LevelOf(int confidence);
  static bool IsSure(const Match& match, int confidence);
  static constexpr double kUnknownBelow = 0.3;

  TypeDetection(varn_client& client, C_Varnex_Batch& batch);
  ~TypeDetection();

  // Nonzero when the document has a type afterwards.
  int DetectDocument(varn_item* document);
  // The type the page is most like, among `among` (all the job's types when empty).
  Match BestMatch(varn_item* page, const std::set<std::string>& among = {});

  // Whether two page images look alike (layout only, as "Fast").
  static bool SameLayout(const std::string& image_a, const std::string& image_b);

  const TypeDetectionOptions& options() const { return options_; }

 private:
  struct Sample {
    std::string type_id;
    PageSignature signature;
  };
  bool Apply(varn_item* document, const std::string& type_id, const char* reason);
  // "sys_processed_version" and "sysval_MKV" of the document processed with `type`.
  void Record(varn_item* document, const C_Varnex_Shared_Type& type);
  bool DetectByMasterKey(varn_item* document, const std::string& masterkey, std::set<std::string>& among);
  bool Recognise(varn_item* document, const std::set<std::string>& among);
  void DetectPages(varn_item* document);
  std::string LearnType(varn_item* document, const std::string& masterkey);
  void LoadSamples();
  PageSignature PageSignatureOf(varn_item* page) const;
  std::vector<varn_hocr_word> SampleWords(const std::string& sample);
  double CellMm() const;
  bool UsesWords() const { return options_.precision != TypeDetectionOptions::kFast; }

  varn_client& client_;
  C_Varnex_Batch& batch_;
  C_Varnex_Job& job_;
  TypeDetectionOptions options_;
  bool samples_loaded_ = false;
  std::vector<Sample> samples_;
  std::map<std::string, double> weights_;    // of the samples' words: 1 / (types with the word)²
  std::unique_ptr<TesseractEngine> engine_;  // reads samples that have no words yet
};
