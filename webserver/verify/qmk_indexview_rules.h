#pragma once
// The workspace's pure rules: which processing steps bring a stale document up to date, what
// finishing a batch does by its counters, and how the status texts and the clock read.

#include <functional>
#include <map>
#include <string>

namespace qmk_indexview_rules {

// The steps that read a document again: the type-version list when its stored version is
// stale, the master-key list when its key's stamp changed, each with "LANG_DETECT;" in front
// when the job's steps detect languages, joined by ";". Empty when neither is stale.
std::string ReprocessSteps(bool version_stale, bool masterkey_stale, bool lang_detect);
// A document's "sys_processed_version" against its type's version: stale when it differs or
// is negative ("-1", never processed). Text that is no number counts as -1.
bool VersionStale(const std::string& processed_version, int type_version);

// The document states by count, as the status texts group them.
struct StateCounts {
  int manual = 0;      // "manual_index"
  int in_process = 0;  // "toreview" + "toconfigure" + "toreprocess" + "toprocess"
  int configure = 0;   // "toreview" + "toconfigure"
  int to_process = 0;  // "toreprocess" + "toprocess"
};
StateCounts CountStates(const std::map<std::string, int>& by_status);

// What finishing a batch in data entry does.
enum class FinishStep {
  index_first,     // documents wait for the operator: stay
  reprocess,       // documents wait for processing: back to the processing list
  errors_refused,  // errors, and the job refuses to export them: stay
  errors_ask,      // errors: the operator decides
  release,         // done: on to approval or export
};
FinishStep DecideFinish(const std::map<std::string, int>& by_status, int errors, bool refuse_errors);
// The batch state after finishing: "ready_to_approval" when the job parameter
// "job_flow_approval" reads as a nonzero whole number, else "ready_to_export".
std::string FinishedStatus(const std::string& approval_param);

// The clock: "%02d:%02d" of minutes and seconds, minutes not wrapped into hours.
std::string ClockText(int seconds);
// A stored whole number of seconds; anything else counts 0.
int StoredSeconds(const std::string& text);

using Translate = std::function<std::string(const std::string&)>;
// The simple view's finish button: "Finalizar\r\nindexación" with what is left to index and
// in process while anything is, else "Finalizar\r\nlote" with what is left to index.
std::string SimpleFinishText(const Translate& translate, const StateCounts& counts, int to_index);
// A status-bar text: the icon under `folder`, the count, and (unless `last`) the separator.
std::string StatusBarText(const std::string& folder, const std::string& icon, int count, bool last);

// A document waits for the operator's entry: "manual_index" (one waiting for review,
// configuration or processing does not).
bool ReadyToIndex(const std::string& doc_status);

// What the person sees of the processing's progress text ("TYPEDETECT <page id>"): the
// translation key of what the step does ("Detectando tipo de documento"), never the step's
// name or the item's id; "Procesando" for a step it does not know.
std::string ProcessingStepText(const std::string& progress_text);

// `text` with "{1}" (or the first "%d") replaced by `value`.
std::string WithArgument(std::string text, const std::string& value);

}  // namespace qmk_indexview_rules
