/*
 * Turns counts, versions and stored texts into decisions and display strings, keeping no changing
 * state between calls. CountStates and DecideFinish both read a map of document counts by status;
 * the grouped counts then feed SimpleFinishText. Numbers arriving as text are parsed without
 * exceptions, so bad input falls back to a default. Texts come back as translation keys or pass
 * through the caller's `translate`.
 */
#include "qmk_indexview_rules.h"

#include <charconv>
#include <cstdio>

namespace qmk_indexview_rules {

namespace {

constexpr const char* kVersionSteps = "PRETRIGGERS;TYPEDETECT;FIELDREAD;PATTERNREAD";
constexpr const char* kMasterKeySteps = "PATTERNBTREAD;PRETRIGGERS;TYPEDETECT;FIELDREAD;PATTERNREAD";

// A status missing from the map counts as 0, so callers need not fill in every status.
int Count(const std::map<std::string, int>& by_status, const char* state) {
  const auto found = by_status.find(state);
  return found == by_status.end() ? 0 : found->second;
}

void Append(std::string& steps, const char* list, bool lang_detect) {
  if (!steps.empty()) steps += ";";
  if (lang_detect) steps += "LANG_DETECT;";
  steps += list;
}

// The whole text must be a number: "12" passes, while "", " 12" and "12a" fail. "12a" still leaves
// 12 in `number`, so callers must discard it on failure.
bool ReadInt(const std::string& text, int& number) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, number);
  return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

// With both stale, the version list comes first and the master-key list follows in full, so shared
// steps appear twice.
std::string ReprocessSteps(bool version_stale, bool masterkey_stale, bool lang_detect) {
  std::string steps;
  if (version_stale) Append(steps, kVersionSteps, lang_detect);
  if (masterkey_stale) Append(steps, kMasterKeySteps, lang_detect);
  return steps;
}

bool VersionStale(const std::string& processed_version, int type_version) {
  int version = -1;
  // Resets what a partly numeric text such as "7x" left behind, so it counts as never processed.
  if (!ReadInt(processed_version, version)) version = -1;
  return version < 0 || version != type_version;
}

StateCounts CountStates(const std::map<std::string, int>& by_status) {
  StateCounts counts;
  counts.manual = Count(by_status, "manual_index");
  counts.configure = Count(by_status, "toreview") + Count(by_status, "toconfigure");
  counts.to_process = Count(by_status, "toreprocess") + Count(by_status, "toprocess");
  counts.in_process = counts.configure + counts.to_process;
  return counts;
}

// The order is the priority: one document in "manual_index" outranks any waiting for processing,
// and errors matter only once both are gone.
FinishStep DecideFinish(const std::map<std::string, int>& by_status, int errors, bool refuse_errors) {
  if (Count(by_status, "manual_index") > 0) return FinishStep::index_first;
  if (Count(by_status, "toprocess") + Count(by_status, "toreview") + Count(by_status, "toreprocess") > 0)
    return FinishStep::reprocess;
  if (errors >= 1) return refuse_errors ? FinishStep::errors_refused : FinishStep::errors_ask;
  return FinishStep::release;
}

std::string FinishedStatus(const std::string& approval_param) {
  int approval = 0;
  std::from_chars(approval_param.data(), approval_param.data() + approval_param.size(), approval);
  return approval != 0 ? "ready_to_approval" : "ready_to_export";
}

// 3725 seconds give "62:05".
std::string ClockText(int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
  return text;
}

int StoredSeconds(const std::string& text) {
  int seconds = 0;
  return ReadInt(text, seconds) ? seconds : 0;
}

// "{1}" is tried before "%d" and only one occurrence is replaced, so a text with two "%d" is
// filled left to right by two calls.
std::string WithArgument(std::string text, const std::string& value) {
  for (const char* marker : {"{1}", "%d"}) {
    const std::size_t at = text.find(marker);
    if (at != std::string::npos) return text.replace(at, 2 + (marker[0] == '{' ? 1 : 0), value);
  }
  return text;
}

std::string SimpleFinishText(const Translate& translate, const StateCounts& counts, int to_index) {
  if (counts.manual != 0 || counts.in_process != 0) {
    // With `to_index` 3 and 2 in process, the first call fills the 3 and the second the 2;
    // swapping them would swap the numbers.
    std::string detail = WithArgument(translate("%d para indexar,\r\n%d en proceso"), std::to_string(to_index));
    detail = WithArgument(detail, std::to_string(counts.in_process));
    return translate("Finalizar\r\nindexación") + "\r\n(" + detail + ")";
  }
  return translate("Finalizar\r\nlote") + "\r\n(" +
         WithArgument(translate("%d para indexar"), std::to_string(to_index)) + ")";
}

std::string StatusBarText(const std::string& folder, const std::string& icon, int count, bool last) {
  std::string text = "<img src='" + folder + icon + "'/>" + std::to_string(count);
  if (!last) text += "<img src='" + folder + "icons/16x16/vertical_split.png'/>";
  return text;
}

bool ReadyToIndex(const std::string& doc_status) { return doc_status == "manual_index"; }

std::string ProcessingStepText(const std::string& progress_text) {
  static const std::map<std::string, std::string> kSteps = {
      {"OCR", "Leyendo el texto de las páginas"},
      {"FIELDREAD", "Leyendo los campos"},
      {"TYPEDETECT", "Detectando el tipo de documento"},
      {"PRETRIGGERS", "Buscando los triggers"},
      {"TYPESPLIT", "Separando los documentos por tipo"},
      {"LANG_DETECT", "Detectando el idioma"},
      {"PATTERNBTREAD", "Buscando los Zaredor-Udu"},
      {"PATTERNREAD", "Buscando los Zaredor-Udu"},
      {"XGRIDREAD", "Leyendo las tablas de captura"},
      {"DESKEW", "Enderezando las páginas"},
      {"CROP", "Recortando los bordes"},
      {"IMGPREPRO", "Preparando las imágenes"},
  };
  // Cuts at the first space, so "FIELDREAD 12" looks up "FIELDREAD"; without a space the whole
  // text is the key.
  const auto step = kSteps.find(progress_text.substr(0, progress_text.find(' ')));
  return step == kSteps.end() ? "Procesando" : step->second;
}

}  // namespace qmk_indexview_rules
