/*
 * Carries a job's page separation between the textual "split_*" settings, the flags of the struct
 * and a user's stored parameters. Flags travel as "1" or "0" and numbers as decimal text checked
 * by PageCount, so what FromSettings reads ToSettings writes back under the same keys.
 * ApplyUserChoices takes the current flags as its defaults, so the job's settings have to be read
 * before it is called.
 */
#include "JobSeparation.h"

#include "users/qmv_user.h"

#include <cstdlib>

namespace {

int Flag(const std::map<std::string, std::string>& settings, const char* key) {
  // A missing key and any text other than exactly "1", such as "true" or "01", count as off.
  auto found = settings.find(key);
  return found != settings.end() && found->second == "1";
}

const char* Text(int flag) { return flag ? "1" : "0"; }

// "Patch 1" … "Patch 4" and "Patch T".
constexpr int kPatchTypes = 5;

}  // namespace

int JobSeparation::PageCount(const std::string& text) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  // The whole text has to be a number: "12" gives 12, while "", "12a" and "10000" give 0. A number
  // too long for a long is clamped by strtol and so fails the range test too.
  return end == text.c_str() || *end != '\0' || value < 0 || value > 9999 ? 0 : static_cast<int>(value);
}

JobSeparation JobSeparation::FromSettings(const std::map<std::string, std::string>& settings) {
  JobSeparation separation;
  separation.manual = Flag(settings, "split_manual");
  separation.every_n_pages = Flag(settings, "split_num_pages_active");
  auto pages = settings.find("split_num_pages");
  separation.num_pages = pages == settings.end() ? 0 : PageCount(pages->second);
  separation.patch_code_1 = Flag(settings, "split_patchcode_type1");
  auto kind = settings.find("split_patchcode_type");
  separation.patch_type = kind == settings.end() ? 0 : PageCount(kind->second);
  // PageCount lets values up to 9999 through, so the kind needs its own limit: "4" stays 4, "7"
  // becomes 0.
  if (separation.patch_type > kPatchTypes - 1) separation.patch_type = 0;
  separation.each_file = Flag(settings, "split_each_file");
  separation.blank_page = Flag(settings, "split_blank_page");
  separation.barcode = Flag(settings, "split_barcode");
  separation.patch_code_2 = Flag(settings, "split_patchcode_type2");
  return separation;
}

void JobSeparation::ToSettings(std::map<std::string, std::string>& settings) const {
  settings["split_manual"] = Text(manual);
  settings["split_num_pages_active"] = Text(every_n_pages);
  settings["split_num_pages"] = std::to_string(num_pages);
  settings["split_patchcode_type1"] = Text(patch_code_1);
  settings["split_patchcode_type"] = std::to_string(patch_type);
  settings["split_each_file"] = Text(each_file);
  settings["split_blank_page"] = Text(blank_page);
  settings["split_barcode"] = Text(barcode);
  settings["split_patchcode_type2"] = Text(patch_code_2);
}

void JobSeparation::Choose(Mode mode) {
  manual = mode == Mode::manual;
  every_n_pages = mode == Mode::every_n_pages;
  patch_code_1 = mode == Mode::patch_code;
  // The page count and each_file keep their values, so switching back to every n pages finds the
  // old n.
  blank_page = barcode = patch_code_2 = 0;
}

void JobSeparation::ApplyUserChoices(qmv_user& user, const std::string& job_name) {
  const std::string key = job_name + "_split_batch_pages_";
  int chosen_manual = user.get_param_value(key + "Manual_active", Text(manual)) == "1";
  int chosen_every = user.get_param_value(key + "NumPages_active", Text(every_n_pages)) == "1";
  int chosen_patch = user.get_param_value(key + "PatchCode_active_Type1", Text(patch_code_1)) == "1";
  // A page count that is no number counts as 0, which turns "every n pages" off.
  num_pages = PageCount(user.get_param_value(key + "NumPages_pages", std::to_string(num_pages)));
  each_file = user.get_param_value(key + "each_file_active", Text(each_file)) == "1";
  manual = chosen_manual;
  every_n_pages = chosen_every;
  patch_code_1 = chosen_patch;
  // Unlike after Choose, several of the three may be on here, since each is read from its own
  // parameter. With all three off, the job's further flags stay as they were.
  if (manual || every_n_pages || patch_code_1) blank_page = barcode = patch_code_2 = 0;
}
