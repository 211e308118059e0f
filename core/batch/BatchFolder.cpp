/*
 * Keeps a batch in its folder as two XML files: a header, and a document tree whose file name
 * carries the generation number stored in the header. Write saves the tree under the next number
 * and only then replaces the header, so until that moment readers still find the old pair. Read
 * goes the other way, from the header to the tree it names. Trees no longer needed are removed
 * last, once the new header is in place.
 */
#include "BatchFolder.h"

#include "files/AtomicFile.h"
#include "files/XmlFields.h"
#include "varn_fs.h"

#include <pugixml.hpp>

#include <cstdio>

namespace {

// Batch files that are missing or malformed raise BatchFilesError; false only for a missing
// file when `missing_ok`.
bool LoadOrThrow(pugi::xml_document& doc, const std::filesystem::path& path, const char* root,
                 bool missing_ok = false) {
  try {
    if (missing_ok) return TryLoadXmlFile(doc, path, root);
    LoadXmlFile(doc, path, root);
    return true;
  } catch (const std::runtime_error& e) {
    // Gives callers a single exception type for load failures, with the original message.
    throw BatchFilesError(e.what());
  }
}

void WriteCounters(pugi::xml_node root, const BatchHeader& header) {
  pugi::xml_node counters = root.append_child("counters");
  counters.append_attribute("documents") = header.documents;
  counters.append_attribute("images") = header.images;
  counters.append_attribute("errors") = header.errors;
  counters.append_attribute("toconfig") = header.toconfig;
}

}  // namespace

// Six digits are a minimum width: 7 gives tree.000007.xml, and 1234567 uses all seven digits. The
// longest possible number still fits the buffer.
std::string BatchFolder::TreeFileName(long long generation) {
  char name[40];
  std::snprintf(name, sizeof name, "tree.%06lld.xml", generation);
  return name;
}

void BatchFolder::ReadHeader(BatchHeader& header) const {
  pugi::xml_document doc;
  LoadOrThrow(doc, path_ / kHeaderFile, "varn_batch");
  pugi::xml_node root = doc.document_element();
  header.guid = root.attribute("guid").value();
  // The id is the one required attribute. pugixml reads other missing ones as empty text or 0, and
  // a missing counters node gives zeros as well.
  if (header.guid.empty()) throw BatchFilesError("The batch file " + (path_ / kHeaderFile).string() + " has no id");
  header.name = root.attribute("name").value();
  header.batch_name = root.attribute("batch_name").value();
  header.job_id = root.attribute("job_id").value();
  header.job_basedir = root.attribute("job_basedir").value();
  header.status = root.attribute("status").value();
  header.entity_id = root.attribute("entity_id").value();
  header.created = root.attribute("created").value();
  header.generation = root.attribute("generation").as_llong();
  pugi::xml_node counters = root.child("counters");
  header.documents = counters.attribute("documents").as_int();
  header.images = counters.attribute("images").as_int();
  header.errors = counters.attribute("errors").as_int();
  header.toconfig = counters.attribute("toconfig").as_int();
  // Clearing first keeps a reused header from carrying over properties of an earlier read.
  header.properties.clear();
  ReadXmlFields(root, "f", header.properties);
}

void BatchFolder::Read(BatchHeader& header, varn_fs& tree) const {
  pugi::xml_document doc;
  // A reader without the check-out may see saves commit between reading the header and the
  // tree, and their clean-up remove the tree it was about to read: it then reads again.
  for (int attempt = 0;; ++attempt) {
    // The header is read again on each attempt, since a newer one names a newer tree. Attempts 0
    // to 3 tolerate a missing tree; the fifth raises the error. A malformed file raises at once.
    ReadHeader(header);
    if (LoadOrThrow(doc, path_ / TreeFileName(header.generation), "varn_tree", attempt < 4)) break;
  }
  tree.set_folder(path_.string());
  try {
    tree.ReadXml(doc.document_element());
  } catch (const std::runtime_error& e) {
    throw BatchFilesError(std::string("The document tree of ") + path_.string() + " is damaged: " + e.what());
  }
}

void BatchFolder::Write(BatchHeader& header, const varn_fs& tree) const {
  std::filesystem::create_directories(path_);
  // With the header at 7, this save writes tree.000008.xml, then a header naming 8, and afterwards
  // keeps trees 8 and 7.
  const long long generation = header.generation + 1;
  pugi::xml_document tree_doc;
  pugi::xml_node tree_root = tree_doc.append_child("varn_tree");
  tree_root.append_attribute("version") = 1;
  tree.WriteXml(tree_root);
  SaveStep("write tree");
  SaveXmlAtomically(tree_doc, path_ / TreeFileName(generation));

  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("varn_batch");
  root.append_attribute("version") = 1;
  root.append_attribute("guid") = header.guid.c_str();
  root.append_attribute("name") = header.name.c_str();
  root.append_attribute("batch_name") = header.batch_name.c_str();
  root.append_attribute("job_id") = header.job_id.c_str();
  root.append_attribute("job_basedir") = header.job_basedir.c_str();
  root.append_attribute("status") = header.status.c_str();
  root.append_attribute("entity_id") = header.entity_id.c_str();
  root.append_attribute("created") = header.created.c_str();
  root.append_attribute("generation") = generation;
  WriteCounters(root, header);
  WriteXmlFields(root, "f", header.properties);
  SaveStep("write header");
  SaveXmlAtomically(doc, path_ / kHeaderFile);
  // Updated only after both files are saved: if a save throws, the caller keeps the old number and
  // the next try writes the same tree name again.
  header.generation = generation;
  SaveStep("remove old trees");
  RemoveStaleTrees(generation);
}

// Trees older than the previous one (which readers that began before this save may still
// open), and files of saves that stopped before their header was renamed.
void BatchFolder::RemoveStaleTrees(long long keep) const {
  const std::string current = TreeFileName(keep), previous = TreeFileName(keep - 1);
  // Removal errors are ignored because the batch is already saved; a leftover tree matches again
  // at the next save.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(path_, error)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("tree.", 0) == 0 && name != current && name != previous)
      std::filesystem::remove(entry.path(), error);
  }
}
