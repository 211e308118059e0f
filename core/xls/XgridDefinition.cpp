/*
 * Locates a capture table's XML definition under the job's configuration folder and reads the
 * column names from it. A failure returns false with the reason in `error` and `names` empty.
 */
#include "XgridDefinition.h"

#include "job/C_Varnex_Job.h"

#include <pugixml.hpp>

#include <filesystem>

std::string XgridDefinition::Path(const C_Varnex_Job& job, int table) {
  return job.GetJobConfigDir() + "/capture_tables/table" + std::to_string(table) + ".xml";
}

bool XgridDefinition::ReadColumnNames(const std::string& path, std::vector<std::string>& names, std::string& error) {
  names.clear();
  error.clear();
  std::error_code missing;
  // The error_code form does not throw, and a folder of that name is refused too.
  if (!std::filesystem::is_regular_file(path, missing)) {
    error = "no capture-table definition " + path;
    return false;
  }
  pugi::xml_document document;
  pugi::xml_parse_result result = document.load_file(path.c_str());
  if (!result) {
    error = "capture-table definition " + path + ": " + result.description();
    return false;
  }
  // A field without a name adds an empty text, so each `xaccfield` found has an entry.
  for (const pugi::xpath_node& field : document.select_nodes("//xaccgrid/xaccfields/xaccfield"))
    names.push_back(field.node().attribute("name").as_string());
  return true;
}
