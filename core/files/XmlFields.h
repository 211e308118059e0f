#pragma once
// Named text values as XML children <tag n="name">value</tag>, shared by the tree, job and
// document-type files; and XML documents read from and written to files.

#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <string>

void WriteXmlFields(pugi::xml_node node, const char* tag, const std::map<std::string, std::string>& fields);
void ReadXmlFields(const pugi::xml_node& node, const char* tag, std::map<std::string, std::string>& fields);

// Writes the document through WriteFileAtomically.
void SaveXmlAtomically(const pugi::xml_document& doc, const std::filesystem::path& path);
// Loads a file; throws std::runtime_error naming the file when it is missing or malformed,
// or when its root element is not `root`.
void LoadXmlFile(pugi::xml_document& doc, const std::filesystem::path& path, const char* root);
// The same, but false (nothing thrown) when the file does not exist.
bool TryLoadXmlFile(pugi::xml_document& doc, const std::filesystem::path& path, const char* root);
