/*
 * Decides which document type a document has and records the choice in its fields. DetectDocument
 * tries the sources in order of authority: the type already set, one forced by a trigger, the
 * master key's default, the types linked to the master key, and last the likeness of the first
 * page to each type's sample page. Each choice goes through Apply, and a failed Apply lets the
 * next source have its turn. Samples and word weights are loaded once and shared by all
 * comparisons until LearnType adds a type and marks them stale.
 */
#include "TypeDetection.h"

#include "TesseractEngine.h"
#include "batch/C_Varnex_Batch.h"
#include "batch/varn_item.h"
#include "db/varn_ids.h"
#include "files/AtomicFile.h"
#include "image/PageImage.h"
#include "job/C_Varnex_Job.h"
#include "job/C_Varnex_Shared_Type.h"
#include "job/varn_masterkey_params.h"
#include "log/CoreLog.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace {

// Null for a document without pages; BestMatch and LearnType both accept that and give an empty
// result.
varn_item* FirstPage(varn_item* document) { return document->get_item_count() > 0 ? document->get_item(0) : nullptr; }

std::vector<varn_hocr_word> WordsOf(const std::string& path) {
  varn_HOCR words;
  words.load(path, 1);
  return words.words();
}

// The words file beside a sample page image.
std::string SampleWordsFile(const std::string& sample) { return sample + ".html"; }

}  // namespace

// A setting outside its known range, or an empty status, leaves the default of the options in
// place.
TypeDetectionOptions TypeDetectionOptions::Of(const C_Varnex_Job& job) {
  TypeDetectionOptions options;
  options.learn = job.learn_new_types != 0;
  options.page_level = job.page_level_type_detection != 0;
  if (job.job_types_analysis >= kPrecise && job.job_types_analysis <= kFast) options.precision = job.job_types_analysis;
  if (job.job_types_confidence >= kAuto && job.job_types_confidence <= kHigh)
    options.confidence = job.job_types_confidence;
  options.masterkey_mode = job.job_documentTypeMASTERKEYMODE == 1;
  options.always_create_for_masterkey = job.job_documentTypeAlwaysCreateTypeForMasterKey == 1;
  options.link_to_existing = job.job_documentTypeLinkToExistingOne == 1;
  options.to_manual_index = job.job_set_tomanualindex_after_typedetect == "1";
  if (!job.job_types_onnewtype_status.empty()) options.new_type_status = job.job_types_onnewtype_status;
  if (!job.job_masterkey_onnotdetected.empty()) options.masterkey_not_detected = job.job_masterkey_onnotdetected;
  return options;
}

TypeDetection::Level TypeDetection::LevelOf(int confidence) {
  switch (confidence) {
    case TypeDetectionOptions::kHigh:
      return {0.6, 0.15};
    case TypeDetectionOptions::kMedium:
      return {0.5, 0.08};
    default:
      return {0.35, 0.03};
  }
}

// Both a minimum likeness and a lead over the second best are needed. With 0.55 against 0.50 the
// lead of 0.05 is too small for medium (0.08) but enough for the lowest level (0.03).
bool TypeDetection::IsSure(const Match& match, int confidence) {
  const Level level = LevelOf(confidence);
  return !match.type_id.empty() && match.likeness >= level.likeness && match.likeness - match.runner_up >= level.lead;
}

// The batch must already have its job, which is dereferenced here. options_ is read from job_, so
// job_ has to be declared before it in the class.
TypeDetection::TypeDetection(varn_client& client, C_Varnex_Batch& batch)
    : client_(client), batch_(batch), job_(*batch.GetJob()), options_(TypeDetectionOptions::Of(job_)) {}

// Defaulted here, where TesseractEngine.h is included, so that engine_ is destroyed with its full
// type known.
TypeDetection::~TypeDetection() = default;

bool TypeDetection::SameLayout(const std::string& image_a, const std::string& image_b) {
  try {
    const cv::Mat a = LoadPageImage(image_a), b = LoadPageImage(image_b);
    if (a.empty() || b.empty()) return false;
    const double cell = PageLikeness::kFastCellMm;
    // IsSure refuses an empty id, hence the fixed "layout". With a runner-up of 0 the lead test
    // adds nothing, and two images match from a likeness of 0.5. No words are given, so only the
    // layout counts.
    const Match match{"layout", PageLikeness::Layout(PageLikeness::Of(a, {}, cell), PageLikeness::Of(b, {}, cell)), 0};
    return IsSure(match, TypeDetectionOptions::kMedium);
  } catch (const std::exception&) {
    return false;  // an image that does not read matches nothing
  }
}

// Samples and pages both take their cell size from here, so they are measured on the same grid.
double TypeDetection::CellMm() const {
  return options_.precision == TypeDetectionOptions::kPrecise ? PageLikeness::kFineCellMm : PageLikeness::kFastCellMm;
}

std::vector<varn_hocr_word> TypeDetection::SampleWords(const std::string& sample) {
  const std::string file = SampleWordsFile(sample);
  if (!std::filesystem::exists(file)) {
    // A sample made by hand has no words yet: they are read once and kept beside it.
    CoreGuard("TypeDetection::SampleWords", [&] {
      // Starting the engine is put off until a sample really lacks its words file; later samples
      // reuse it.
      if (!engine_) engine_ = std::make_unique<TesseractEngine>("spa+eng");
      cv::Mat grey = LoadPageImage(sample);
      if (grey.empty()) return 0;
      if (grey.channels() != 1)
        cv::cvtColor(grey, grey, grey.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
      // The file's existence is what stops a second reading, so a half-written file must never
      // appear under this name.
      WriteFileAtomically(file, engine_->Hocr(grey));
      return 1;
    });
  }
  return WordsOf(file);
}

void TypeDetection::LoadSamples() {
  if (samples_loaded_) return;
  // Set before the work, so a job without usable samples is not loaded again for each page;
  // LearnType resets it.
  samples_loaded_ = true;
  samples_.clear();
  weights_.clear();
  if (job_.types.empty()) job_.LoadTypesV2();
  std::map<std::string, int> types_with;
  for (const auto& type : job_.types) {
    // A type without a readable sample page is left out and cannot be recognised by likeness,
    // though a trigger or master key can still assign it.
    const std::string sample = type->GetThumbNailOR(job_);
    if (sample.empty()) continue;
    const cv::Mat image = LoadPageImage(sample);
    if (image.empty()) continue;
    const std::vector<varn_hocr_word> words = UsesWords() ? SampleWords(sample) : std::vector<varn_hocr_word>{};
    samples_.push_back({type->GetGuid(), PageLikeness::Of(image, words, CellMm())});
    // A word counts once per type however often its sample repeats it, because the weight depends
    // on how many types share it.
    std::set<std::string> distinct;
    for (const PageSignature::Word& word : samples_.back().signature.words) distinct.insert(word.text);
    for (const std::string& word : distinct) ++types_with[word];
  }
  // Words shared by many types say little about which one it is: a word in one sample weighs 1, in
  // two 0.25, in four 0.0625.
  for (const auto& [word, count] : types_with) weights_[word] = 1.0 / (count * count);
}

PageSignature TypeDetection::PageSignatureOf(varn_item* page) const {
  const cv::Mat image = LoadPageImage(page->get_ImageFile());
  const std::vector<varn_hocr_word> words =
      UsesWords() ? WordsOf(page->get_WordsFile()) : std::vector<varn_hocr_word>{};
  return PageLikeness::Of(image, words, CellMm());
}

// An empty `among` means all types. Likenesses of 0.4, 0.7 and 0.6 end as best 0.7 and runner-up
// 0.6, a lead that satisfies medium but not high.
TypeDetection::Match TypeDetection::BestMatch(varn_item* page, const std::set<std::string>& among) {
  Match match;
  if (!page) return match;
  LoadSamples();
  const PageSignature signature = PageSignatureOf(page);
  if (signature.empty()) return match;
  for (const Sample& sample : samples_) {
    if (!among.empty() && !among.count(sample.type_id)) continue;
    const double likeness = PageLikeness::Likeness(sample.signature, signature, weights_, UsesWords());
    if (likeness > match.likeness) {
      match.runner_up = match.likeness;
      match.likeness = likeness;
      match.type_id = sample.type_id;
    } else {
      // A tie also comes here: the earlier type stays best with a lead of 0, which no confidence
      // level accepts.
      match.runner_up = std::max(match.runner_up, likeness);
    }
  }
  return match;
}

// Returns 1 when the document's type is settled and 0 when it stays open. The order matters, since
// the first source that succeeds ends the search.
int TypeDetection::DetectDocument(varn_item* document) {
  const std::string current = document->get_FieldValue("shared_type_id");
  if (!current.empty()) {
    // A document keeps its type; it is processed again with the type's current version.
    C_Varnex_Shared_Type type(client_);
    if (type.Load(job_, current)) Record(document, type);
    return 1;
  }
  const std::string trigger_type = document->get_FieldValue("sys_forcedtype_trigger_srcid");
  // TriggerActions::ForceType writes both fields, so the trigger step has to run before this one.
  if (document->get_FieldValue("sys_forcedtype") == "3" && !trigger_type.empty() && Apply(document, trigger_type, "3"))
    return 1;
  const std::string masterkey = batch_.GetDocMasterKey(document, 0);
  varn_masterkey_params params(client_, job_);
  // The job's id is part of the key, so one master key can have a different default type in each
  // job.
  const std::string default_type = params.get_key_value(masterkey, "def_doc_type_" + job_.GetGuid(), 0, 1);
  if (!default_type.empty() && Apply(document, default_type, "1")) return 1;
  std::set<std::string> among;
  if (options_.masterkey_mode && job_.MasterKeyActive()) {
    if (DetectByMasterKey(document, masterkey, among)) return 1;
    // DetectByMasterKey has already set the status for a missing master key; going on could
    // replace it with "manual_index".
    if (masterkey.empty()) return 0;
  }
  if (Recognise(document, among)) return 1;
  if (options_.to_manual_index) batch_.db_set_document_status(document, "manual_index");
  return 0;
}

// Fills `among` with the types linked to the master key even when it returns false, so that
// Recognise compares only with those. If it stays empty, Recognise compares with all types.
bool TypeDetection::DetectByMasterKey(varn_item* document, const std::string& masterkey, std::set<std::string>& among) {
  if (masterkey.empty()) {
    batch_.db_set_document_status(document, options_.masterkey_not_detected);
    return false;
  }
  const auto linked = job_.masterkeys.find(masterkey);
  if (linked != job_.masterkeys.end())
    for (const auto& [type_id, uses] : linked->second) among.insert(type_id);
  if (among.size() == 1 && options_.link_to_existing && Apply(document, *among.begin(), "5")) return true;
  // A new type is made only for a master key without linked types; several linked types are left
  // for the page's likeness to choose from.
  if (!among.empty() || !options_.always_create_for_masterkey) return false;
  const std::string created = LearnType(document, masterkey);
  return !created.empty() && Apply(document, created, "0");
}

bool TypeDetection::Recognise(varn_item* document, const std::set<std::string>& among) {
  const Match match = BestMatch(FirstPage(document), among);
  // Pages are compared with all types, not just `among`, and this happens whether or not the
  // document itself is recognised.
  if (options_.page_level) DetectPages(document);
  if (IsSure(match, options_.confidence) && Apply(document, match.type_id, "0")) {
    // Kept as a whole percentage, so a likeness of 0.724 is stored as "72".
    document->set_FieldValue("sys_type_confidence", std::to_string(std::lround(match.likeness * 100)), 0);
    return true;
  }
  // Between kUnknownBelow and a sure match the page resembles a known type too much to learn a new
  // one, so the document stays undecided.
  if (!options_.learn || match.likeness >= kUnknownBelow) return false;
  const std::string learned = LearnType(document, batch_.GetDocMasterKey(document, 0));
  return !learned.empty() && Apply(document, learned, "0");
}

// A page without a sure match loses its field, so that a type from an earlier run does not linger.
void TypeDetection::DetectPages(varn_item* document) {
  for (int p = 0; p < document->get_item_count(); ++p) {
    varn_item* page = document->get_item(p);
    const Match match = BestMatch(page);
    if (IsSure(match, options_.confidence))
      page->set_FieldValue("shared_type_page", match.type_id, 0);
    else
      page->delete_Field("shared_type_page");
  }
}

// The fields are written only after the type has loaded and the batch has accepted it. The reason
// tells how it was chosen: "0" by likeness or learning, "1" the master key's default, "3" a
// trigger, "5" the only linked type.
bool TypeDetection::Apply(varn_item* document, const std::string& type_id, const char* reason) {
  C_Varnex_Shared_Type type(client_);
  if (!type.Load(job_, type_id) || !batch_.SetDocumentType(document, &type, 1)) return false;
  document->set_FieldValue("sys_forcedtype", reason, 0);
  Record(document, type);
  return true;
}

void TypeDetection::Record(varn_item* document, const C_Varnex_Shared_Type& type) {
  document->set_FieldValue("sys_processed_version", std::to_string(type.version), 0);
  const std::string masterkey = batch_.GetDocMasterKey(document, 0);
  // Without a master key, "sysval_MKV" keeps whatever value it had.
  if (!masterkey.empty()) {
    varn_masterkey_params params(client_, job_);
    document->set_FieldValue("sysval_MKV", params.get_key_value(masterkey, "MKV", 0, 1), 0);
  }
}

// Makes the document's first page the sample of a new type. The id is set only after the type is
// saved and its sample written, so a step that throws before then leaves it empty, which callers
// take as nothing learned.
std::string TypeDetection::LearnType(varn_item* document, const std::string& masterkey) {
  varn_item* page = FirstPage(document);
  if (!page) return "";
  std::string id;
  CoreGuard("TypeDetection::LearnType", [&] {
    C_Varnex_Shared_Type type(client_);
    type.name = masterkey.empty() ? "Nuevo tipo" : masterkey;
    // The number is the count of types plus one: with four types and no master key the name is
    // "Nuevo tipo 5".
    type.name += " " + std::to_string(job_.types.size() + 1);
    if (!type.Save(job_)) throw std::runtime_error("the new document type could not be saved");
    cv::Mat sample = LoadPageImage(page->get_ImageFile());
    const std::string sample_file = job_.GetDocTypesDir() + "/" + varn_canonical_id(type.GetGuid()) + ".png";
    if (sample.empty() || !cv::imwrite(sample_file, sample))
      throw std::runtime_error("the sample page of the new document type could not be written");
    // The copy reports into `error` instead of throwing, because the words file is optional: if it
    // is absent, SampleWords reads the words from the image later.
    std::error_code error;
    if (std::filesystem::exists(page->get_WordsFile()))
      std::filesystem::copy_file(page->get_WordsFile(), SampleWordsFile(sample_file),
                                 std::filesystem::copy_options::overwrite_existing, error);
    type.db_SetStatus(job_, options_.new_type_status, "");
    if (!masterkey.empty()) job_.type_detection_filter_add(type.GetGuid(), masterkey, -1);
    id = type.GetGuid();
    // LoadSamples fetches the types only when the list is empty, so the list has to be refreshed
    // here for the new type to be compared.
    job_.LoadTypesV2();
    samples_loaded_ = false;  // the next document may be like the new type
    return 1;
  });
  return id;
}
