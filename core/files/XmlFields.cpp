/*
 * Carries string maps into and out of pugixml nodes, and whole documents to and from files.
 * Loading goes through TryLoadXmlFile, which LoadXmlFile wraps to turn a missing file into an
 * exception.
 */
#include "XmlFields.h"

#include "AtomicFile.h"

#include <sstream>
#include <stdexcept>

void WriteXmlFields(pugi::xml_node node, const char* tag, const std::map<std::string, std::string>& fields) {
  for (const auto& [name, value] : fields) {
    pugi::xml_node f = node.append_child(tag);
    f.append_attribute("n") = name.c_str();
    f.text() = value.c_str();
  }
}

void ReadXmlFields(const pugi::xml_node& node, const char* tag, std::map<std::string, std::string>& fields) {
  // Merges into what the map already holds: a repeated name keeps its last value, and a child
  // without the attribute lands under the empty name.
  for (pugi::xml_node f : node.children(tag)) fields[f.attribute("n").value()] = f.text().get();
}

void SaveXmlAtomically(const pugi::xml_document& doc, const std::filesystem::path& path) {
  std::ostringstream text;
  // Serialised whole in memory first, so the atomic write gets the complete text at once.
  doc.save(text, "  ", pugi::format_default, pugi::encoding_utf8);
  WriteFileAtomically(path, text.str());
}

bool TryLoadXmlFile(pugi::xml_document& doc, const std::filesystem::path& path, const char* root) {
  pugi::xml_parse_result parsed = doc.load_file(path.c_str());
  if (parsed.status == pugi::status_file_not_found) return false;
  if (!parsed)
    throw std::runtime_error("Malformed file " + path.string() + ": " + parsed.description() + " at byte " +
                             std::to_string(parsed.offset));
  if (std::string(doc.document_element().name()) != root)
    throw std::runtime_error("File " + path.string() + " is not a " + root + " file");
  return true;
}

void LoadXmlFile(pugi::xml_document& doc, const std::filesystem::path& path, const char* root) {
  if (!TryLoadXmlFile(doc, path, root)) throw std::runtime_error("Missing file " + path.string());
}
