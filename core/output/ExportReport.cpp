/*
 * Gathers time-stamped lines while an export runs and turns them into one XML document, in memory
 * with Text or on disk with Write. The start time is taken when the object is made and the end
 * time whenever the XML is built, so the object has to exist before the work it describes, and
 * Text or Write belongs after it. Lines keep the order in which they were added.
 */
#include "ExportReport.h"

#include "db/DbTime.h"
#include "files/AtomicFile.h"

#include <pugixml.hpp>

#include <filesystem>
#include <sstream>

namespace {

std::string Now() { return FormatDbTime(NowLocalTm()); }

}  // namespace

ExportReport::ExportReport(std::string job_name, std::string batch_name)
    : job_name_(std::move(job_name)), batch_name_(std::move(batch_name)), started_(Now()) {}

void ExportReport::Add(const char* level, const std::string& module, const std::string& text) {
  lines_.push_back({Now(), level, module, text});
}

void ExportReport::Info(const std::string& module, const std::string& text) { Add("info", module, text); }

void ExportReport::Error(const std::string& module, const std::string& text) { Add("error", module, text); }

bool ExportReport::HasErrors() const {
  for (const Line& line : lines_)
    if (line.level == "error") return true;
  return false;
}

std::string ExportReport::Text(int result) const {
  pugi::xml_document doc;
  pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  pugi::xml_node root = doc.append_child("varn_export_report");
  root.append_attribute("job") = job_name_.c_str();
  root.append_attribute("batch") = batch_name_.c_str();
  root.append_attribute("started") = started_.c_str();
  root.append_attribute("ended") = Now().c_str();
  // The caller's number goes in as given. It is not derived from the lines, so HasErrors has no
  // influence on it.
  root.append_attribute("result") = result;
  for (const Line& line : lines_) {
    pugi::xml_node node = root.append_child("line");
    node.append_attribute("time") = line.time.c_str();
    node.append_attribute("level") = line.level.c_str();
    node.append_attribute("module") = line.module.c_str();
    // pugixml escapes markup characters when it saves, so the text may hold "<" or "&" as it is.
    node.text() = line.text.c_str();
  }
  std::ostringstream out;
  // The encoding chosen here has to agree with the one declared above, because the declaration is
  // plain text to pugixml.
  doc.save(out, "  ", pugi::format_default | pugi::format_write_bom, pugi::encoding_utf8);
  return out.str();
}

std::string ExportReport::Write(const std::string& job_config_dir, const std::string& batch_folder, int result) const {
  const std::filesystem::path folder = std::filesystem::path(job_config_dir) / "Reports" / batch_folder;
  // Creates every missing level and accepts a folder that exists. A failure throws, and then no
  // report is written.
  std::filesystem::create_directories(folder);
  char stamp[32];
  const std::tm now = NowLocalTm();
  std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &now);
  const std::filesystem::path file = folder / (std::string(stamp) + "_Report.xml");
  WriteFileAtomically(file, Text(result));
  return file.string();
}
