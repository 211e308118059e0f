#include "varn_out_mfiles.h"

#include "ComponentIcon.h"
#include "ExportReport.h"
#include "MFilesRowNames.h"
#include "varn_out_ftp.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

constexpr const char* kPassword = "password";
// Set last when the settings are saved; the configuration text holds it last.
constexpr const char* kSaveNow = "SAVECONFIGNOW";

ComponentParameters::Defaults MFilesDefaults() {
  return {{"qmv_module", varn_out_mfiles::kKind},
          {"name", ""},
          {"source", ""},
          {"sourcefilters", "docstatus=any"},
          {"host", ""},
          {"CredentialsType", "SpecificMFilesUser"},
          {"username", ""},
          {kPassword, ""},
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

varn_out_mfiles::varn_out_mfiles(varn_client& client) : parameters_(MFilesDefaults()), password_(client) {}

long varn_out_mfiles::LoadConfiguration(const std::string& configuration) {
  parameters_.Load(configuration);
  password_.Load(parameters_.Get(kPassword));
  rows_.clear();
  const long count = varn_out_ftp::LenientNumber(parameters_.Get(MFilesRowNames::kCount));
  for (long n = 0; n < count; ++n) rows_.push_back(parameters_.Get(MFilesRowNames::EntryName(n)));
  parameters_.EraseStartingWith(MFilesRowNames::kEntryPrefix);
  parameters_.EraseStartingWith(MFilesRowNames::kCount);
  save_now_.reset();
  if (std::string stored = parameters_.Get(kSaveNow); !stored.empty()) save_now_ = stored;
  parameters_.EraseStartingWith(kSaveNow);
  return 0;
}

std::string varn_out_mfiles::GetConfiguration() {
  parameters_.Set(kPassword, password_.Sealed());
  ComponentParameters text = parameters_;
  text.Set(MFilesRowNames::kCount, std::to_string(rows_.size()));
  for (size_t n = 0; n < rows_.size(); ++n) text.Set(MFilesRowNames::EntryName(static_cast<long>(n)), rows_[n]);
  if (save_now_) text.Set(kSaveNow, *save_now_);
  return text.Text();
}

std::string varn_out_mfiles::GetParameter(const std::string& name) {
  if (name == kPassword) return password_.Get();
  if (name == kSaveNow) return save_now_.value_or("");
  if (name == MFilesRowNames::kCount) return std::to_string(rows_.size());
  if (name.rfind(MFilesRowNames::kEntryPrefix, 0) == 0) {
    const std::string position = name.substr(std::char_traits<char>::length(MFilesRowNames::kEntryPrefix));
    const long at = varn_out_ftp::LenientNumber(position);
    const bool valid = !position.empty() && position == std::to_string(at) && at >= 0;
    return valid && at < static_cast<long>(rows_.size()) ? rows_[at] : "";
  }
  return parameters_.Get(name);
}

bool varn_out_mfiles::SetParameter(const std::string& name, const std::string& value) {
  if (name == kPassword)
    password_.Set(value);
  else if (name == kSaveNow)
    save_now_ = value;
  else if (name == MFilesRowNames::kReset)
    rows_.clear();
  else if (name == MFilesRowNames::kAdd)
    rows_.push_back(value);
  else if (name == MFilesRowNames::kCount || name.rfind(MFilesRowNames::kEntryPrefix, 0) == 0)
    return false;  // the row list changes only through reset and add
  else
    parameters_.Set(name, value);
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

std::string varn_out_mfiles::GetInformation(const std::string& name) {
  return name == "source_Name" ? parameters_.Get("source") : "";
}

bool varn_out_mfiles::Export(C_Varnex_Batch&, const std::vector<ExportDocument>& documents, ExportReport& report) {
  report.Error(InstanceName(), "The document management server cannot be reached from this system: " +
                                   std::to_string(documents.size()) + " documents not exported");
  return false;
}
