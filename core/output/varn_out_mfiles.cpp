/*
 * Keeps the configuration in three parts: the parameter list of the base class, the rows and the
 * save marker. LoadConfiguration moves the rows and the marker out of the list, GetConfiguration
 * writes them back into a copy, and GetParameter and SetParameter direct each name to the part
 * that owns it. Export uses none of this beyond the instance name.
 */
#include "varn_out_mfiles.h"

#include "ComponentIcon.h"
#include "ExportReport.h"
#include "MFilesRowNames.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// Set last when the settings are saved; the configuration text holds it last.
constexpr const char* kSaveNow = "SAVECONFIGNOW";

// The module's own parameters, after the common ones.
ComponentParameters::Defaults MFilesParameters() {
  return {{"host", ""},
          {"CredentialsType", "SpecificMFilesUser"},
          {"username", ""},
          {ParameterListModule::kPassword, ""},
          {"domain", ""},
          {"ProtocolSequence", "ncacn_ip_tcp"},
          {"Endpoint", "2266"},
          {"AllowAnonymousConnection", "false"},
          {"Vault", ""},
          {"ObjectType", ""},
          {"ObjectClass", ""},
          {"AppsDocUpdate", "false"},
          {"AddToId", ""},
          {"AppsExternalDB", "false"},
          {"IdOverwrite", ""},
          {"AddToIdDeletePrevious", "false"},
          {"stopOnErrors", "true"},
          {"AppsDocUpload", "true"},
          {"SingleFile", "false"},
          {"FileName", ""}};
}

}  // namespace

varn_out_mfiles::varn_out_mfiles(varn_client& client) : ParameterListModule(client, kKind, MFilesParameters()) {}

long varn_out_mfiles::LoadConfiguration(const std::string& configuration) {
  // Has to come first: the rows and the marker are read from the list it fills.
  ParameterListModule::LoadConfiguration(configuration);
  ComponentParameters& loaded = parameters();
  rows_.clear();
  // The count decides how many rows are read; one without digits, or a negative one, gives none,
  // and entries beyond it are discarded below.
  const long count = LenientNumber(loaded.Get(MFilesRowNames::kCount));
  for (long n = 0; n < count; ++n) rows_.push_back(loaded.Get(MFilesRowNames::EntryName(n)));
  // Left in the list, old entries would return in the saved text: after loading three rows, a
  // reset and one add, entries 1 and 2 would still be written.
  loaded.EraseStartingWith(MFilesRowNames::kEntryPrefix);
  loaded.EraseStartingWith(MFilesRowNames::kCount);
  save_now_.reset();
  // An empty stored marker counts as not set, so it is not written again.
  if (std::string stored = loaded.Get(kSaveNow); !stored.empty()) save_now_ = stored;
  loaded.EraseStartingWith(kSaveNow);
  return 0;
}

std::string varn_out_mfiles::GetConfiguration() {
  // A copy, because StoredParameters returns the live list, and the rows must not get back into
  // it.
  ComponentParameters text = StoredParameters();
  text.Set(MFilesRowNames::kCount, std::to_string(rows_.size()));
  for (size_t n = 0; n < rows_.size(); ++n) text.Set(MFilesRowNames::EntryName(static_cast<long>(n)), rows_[n]);
  // Set after the rows, since the marker has to close the text.
  if (save_now_) text.Set(kSaveNow, *save_now_);
  return text.Text();
}

std::string varn_out_mfiles::GetParameter(const std::string& name) {
  if (name == kSaveNow) return save_now_.value_or("");
  if (name == MFilesRowNames::kCount) return std::to_string(rows_.size());
  if (name.rfind(MFilesRowNames::kEntryPrefix, 0) == 0) {
    const std::string position = name.substr(std::char_traits<char>::length(MFilesRowNames::kEntryPrefix));
    const long at = LenientNumber(position);
    // Writing the number back must give the same text, so "3" is accepted but "03", "+3" and "3x"
    // are not, though all read as 3. "-1" passes that comparison and needs the sign check.
    const bool valid = !position.empty() && position == std::to_string(at) && at >= 0;
    return valid && at < static_cast<long>(rows_.size()) ? rows_[at] : "";
  }
  return ParameterListModule::GetParameter(name);
}

bool varn_out_mfiles::SetParameter(const std::string& name, const std::string& value) {
  // To replace the rows, a caller sends the reset name first and then the add name once per row,
  // in order; without the reset, the new rows pile up behind the old ones. The value sent with the
  // reset is ignored.
  if (name == kSaveNow)
    save_now_ = value;
  else if (name == MFilesRowNames::kReset)
    rows_.clear();
  else if (name == MFilesRowNames::kAdd)
    rows_.push_back(value);
  else if (name == MFilesRowNames::kCount || name.rfind(MFilesRowNames::kEntryPrefix, 0) == 0)
    return false;  // the row list changes only through reset and add
  else
    return ParameterListModule::SetParameter(name, value);
  return true;
}

// A stack of sheets in a cabinet drawer.
std::string varn_out_mfiles::Icon() {
  return ComponentIcon([](cv::Mat& icon) {
    const cv::Scalar orange(30, 120, 220);
    cv::rectangle(icon, cv::Rect(3, 10, 18, 11), orange, cv::FILLED);
    cv::rectangle(icon, cv::Rect(6, 3, 12, 9), orange, 1);
    cv::line(icon, cv::Point(9, 15), cv::Point(15, 15), cv::Scalar(255, 255, 255), 2);
  });
}

bool varn_out_mfiles::Export(C_Varnex_Batch&, const std::vector<ExportDocument>& documents, ExportReport& report) {
  // Fails even for an empty list of documents, with a count of 0 in the line.
  report.Error(InstanceName(), "The document management server cannot be reached from this system: " +
                                   std::to_string(documents.size()) + " documents not exported");
  return false;
}
