/*
 * Converts a hot-folder task between its object and its XML file. Load and Save pass the name
 * through the same check and build the same path, and they must agree on each attribute and
 * element name, or a setting falls back to its default on the next load. Both return 0 on failure
 * with the reason in error_. Success does not clear that text, so it has meaning only right after
 * a 0.
 */
#include "Chotfolder_task.h"

#include "../client/varn_client.h"
#include "../files/AtomicFile.h"

#include <common/DateUtils.h>

#include <pugixml.hpp>

#include <filesystem>
#include <iomanip>
#include <sstream>

namespace {

constexpr const char* kRoot = "hotfolder_task";
constexpr const char* kTimeFormat = "%Y-%m-%d %H:%M:%S";

// The name becomes part of a file path, so separators and ".." would let it leave the task folder.
// The test for ".." covers the whole name, so "a..b" is refused too, while "a.b" passes.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}

std::time_t ParseLocalTime(const std::string& text) {
  std::tm parts{};
  std::istringstream in(text);
  in >> std::get_time(&parts, kTimeFormat);
  // Empty or malformed text ends here as 0, the value Save writes as an empty attribute.
  if (in.fail()) return 0;
  // A negative value makes mktime work out whether daylight saving applies on that date; the 0
  // from the initialiser would mean standard time and shift summer times.
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}

void SetText(pugi::xml_node root, const char* tag, const std::string& text) {
  root.append_child(tag).text().set(text.c_str());
}

}  // namespace

Chotfolder_task::Chotfolder_task(varn_client& client) : client_(client) {}

std::string Chotfolder_task::TaskFolder(varn_client& client) {
  return client.CheckPathVars(client.folders().hotfolder_tasks, 0);
}

std::string Chotfolder_task::PathOf(const std::string& task_name) const {
  return TaskFolder(client_) + "/" + task_name + kFileSuffix;
}

// "Invoices@12" gives "Invoices"; without "@", find returns npos and substr returns the whole
// reference.
std::string Chotfolder_task::JobName() const { return job_reference.substr(0, job_reference.find('@')); }

int Chotfolder_task::Load(const std::string& task_name) {
  if (!IsPlainName(task_name)) {
    error_ = "not a task name: " + task_name;
    return 0;
  }
  pugi::xml_document document;
  const std::string path = PathOf(task_name);
  const pugi::xml_parse_result parsed = document.load_file(path.c_str());
  const pugi::xml_node root = document.child(kRoot);
  // Both checks come before the first field is assigned, so a failed load leaves the object as it
  // was. A file that parses but has another root element is refused as well.
  if (!parsed || !root) {
    error_ = path + ": " + (parsed ? std::string("the root element is not <") + kRoot + ">" : parsed.description());
    return 0;
  }
  name = task_name;
  job_reference = root.attribute("job").value();
  // Here and below, the fallback for a missing attribute equals the member's initial value in the
  // class, so loading into a used object keeps nothing of the earlier task.
  module_type = root.attribute("module_type").as_int(10001);
  enabled = root.attribute("enabled").as_int(1) == 1;
  paused = root.attribute("paused").as_int(0) == 1;
  mode = root.attribute("mode").as_int(1);
  directory_naming = root.attribute("directory_naming").as_int(0);
  file_naming = root.attribute("file_naming").as_int(0);
  batch_name = root.attribute("batch_name").value();
  minimum_files = root.attribute("minimum_files").as_int(1);
  security_delay = root.attribute("security_delay").as_int(0);
  mail_on_error = root.attribute("mail_on_error").as_int(0) == 1;
  pause_on_error = root.attribute("pause_on_error").as_int(0);
  time_frames = root.attribute("time_frames").value();
  last_run = ParseLocalTime(root.attribute("last_run").value());
  module_configuration = root.child_value("module_configuration");
  directory_naming_script = root.child_value("directory_naming_script");
  file_naming_script = root.child_value("file_naming_script");
  last_message = root.child_value("last_message");
  return 1;
}

int Chotfolder_task::Save(const std::string& task_name) {
  if (!IsPlainName(task_name)) {
    error_ = "not a task name: " + task_name;
    return 0;
  }
  pugi::xml_document document;
  pugi::xml_node root = document.append_child(kRoot);
  root.append_attribute("job") = job_reference.c_str();
  root.append_attribute("module_type") = module_type;
  root.append_attribute("enabled") = enabled ? 1 : 0;
  root.append_attribute("paused") = paused ? 1 : 0;
  root.append_attribute("mode") = mode;
  root.append_attribute("directory_naming") = directory_naming;
  root.append_attribute("file_naming") = file_naming;
  root.append_attribute("batch_name") = batch_name.c_str();
  root.append_attribute("minimum_files") = minimum_files;
  root.append_attribute("security_delay") = security_delay;
  root.append_attribute("mail_on_error") = mail_on_error ? 1 : 0;
  root.append_attribute("pause_on_error") = pause_on_error;
  root.append_attribute("time_frames") = time_frames.c_str();
  // The formatted string is a temporary that lives until the end of this statement, long enough
  // for pugixml to copy its characters.
  root.append_attribute("last_run") = last_run ? FormatLocalTime(last_run, kTimeFormat).c_str() : "";
  SetText(root, "module_configuration", module_configuration);
  SetText(root, "directory_naming_script", directory_naming_script);
  SetText(root, "file_naming_script", file_naming_script);
  SetText(root, "last_message", last_message);
  // The XML is built in memory first, so that the file is written in one call with the complete
  // text.
  std::ostringstream text;
  document.save(text, "  ");
  try {
    std::filesystem::create_directories(TaskFolder(client_));
    WriteFileAtomically(PathOf(task_name), text.str());
  } catch (const std::exception& e) {
    error_ = e.what();
    return 0;
  }
  // The object takes the new name only once the file is written; after a failure it keeps the old
  // one.
  name = task_name;
  return 1;
}
