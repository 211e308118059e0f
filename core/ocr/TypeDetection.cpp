#include "TypeDetection.h"

#include "batch/C_Varnex_Batch.h"
#include "batch/varn_item.h"
#include "db/varn_ids.h"
#include "image/PageImage.h"
#include "job/C_Varnex_Job.h"
#include "job/C_Varnex_Shared_Type.h"
#include "job/varn_masterkey_params.h"
#include "log/CoreLog.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <stdexcept>

namespace {

cv::Mat SmallGrey(const std::string& path) {
  cv::Mat image = LoadPageImage(path);
  if (image.empty()) return image;
  if (image.channels() == 3) cv::cvtColor(image, image, cv::COLOR_BGR2GRAY);
  if (image.channels() == 4) cv::cvtColor(image, image, cv::COLOR_BGRA2GRAY);
  cv::Mat small;
  cv::resize(image, small, cv::Size(120, 160), 0, 0, cv::INTER_AREA);
  return small;
}

varn_item* FirstPage(varn_item* document) { return document->get_item_count() > 0 ? document->get_item(0) : nullptr; }

}  // namespace

TypeDetection::TypeDetection(varn_client& client, C_Varnex_Batch& batch)
    : client_(client), batch_(batch), job_(*batch.GetJob()) {}

bool TypeDetection::SameLayout(const std::string& image_a, const std::string& image_b) {
  try {
    cv::Mat a = SmallGrey(image_a), b = SmallGrey(image_b);
    if (a.empty() || b.empty()) return false;
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    return cv::mean(difference)[0] < kSameLayoutDifference;
  } catch (const std::exception&) {
    return false;  // an image that does not read matches nothing
  }
}

int TypeDetection::DetectDocument(varn_item* document) {
  if (!document->get_FieldValue("shared_type_id").empty()) return 1;
  const std::string trigger_type = document->get_FieldValue("sys_forcedtype_trigger_srcid");
  if (document->get_FieldValue("sys_forcedtype") == "3" && !trigger_type.empty() && Apply(document, trigger_type, "3"))
    return 1;
  const std::string masterkey = batch_.GetDocMasterKey(document, 0);
  varn_masterkey_params params(client_, job_);
  const std::string default_type = params.get_key_value(masterkey, "def_doc_type_" + job_.GetGuid(), 0, 1);
  if (!default_type.empty() && Apply(document, default_type, "1")) return 1;
  const std::string matching = MatchingSampleType(document);
  if (!matching.empty() && Apply(document, matching, "0")) return 1;
  if (!job_.learn_new_types) return 0;
  const std::string learned = LearnType(document, masterkey);
  return !learned.empty() && Apply(document, learned, "0") ? 1 : 0;
}

bool TypeDetection::Apply(varn_item* document, const std::string& type_id, const char* reason) {
  C_Varnex_Shared_Type type(client_);
  if (!type.Load(job_, type_id) || !batch_.SetDocumentType(document, &type, 1)) return false;
  document->set_FieldValue("sys_forcedtype", reason, 0);
  return true;
}

std::string TypeDetection::MatchingSampleType(varn_item* document) {
  varn_item* page = FirstPage(document);
  if (!page) return "";
  if (job_.types.empty()) job_.LoadTypesV2();
  for (const auto& type : job_.types) {
    const std::string sample = type->GetThumbNailOR(job_);
    if (!sample.empty() && SameLayout(sample, page->get_ImageFile())) return type->GetGuid();
  }
  return "";
}

std::string TypeDetection::LearnType(varn_item* document, const std::string& masterkey) {
  varn_item* page = FirstPage(document);
  if (!page) return "";
  std::string id;
  CoreGuard("TypeDetection::LearnType", [&] {
    C_Varnex_Shared_Type type(client_);
    type.name = masterkey.empty() ? "Nuevo tipo" : masterkey;
    type.name += " " + std::to_string(job_.types.size() + 1);
    if (!type.Save(job_)) throw std::runtime_error("the new document type could not be saved");
    cv::Mat sample = LoadPageImage(page->get_ImageFile());
    if (sample.empty() ||
        !cv::imwrite(job_.GetDocTypesDir() + "/" + varn_canonical_id(type.GetGuid()) + ".png", sample))
      throw std::runtime_error("the sample page of the new document type could not be written");
    type.db_SetStatus(job_, "toconfigure", "");
    if (!masterkey.empty()) job_.type_detection_filter_add(type.GetGuid(), masterkey, -1);
    id = type.GetGuid();
    job_.LoadTypesV2();
    return 1;
  });
  return id;
}
