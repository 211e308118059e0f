/*
 * Keeps a job's configuration in memory, reads it from an XML file in the job's folder and writes
 * it back, with a row in qmv_jobs when the database is connected. Load turns a key into a folder,
 * reads the file and remembers the result as text; Save compares that text with the present state
 * and merges the differences into what the file holds by then. BuildConfig and ReadConfigFrom are
 * the two halves of the file format and must change together; they share the member tables for
 * plain texts, options and lists. Triggers are looked up in the job's own list first and, when
 * they are kept with the types, in the types' lists after it. The batch counter lives in the
 * database alone and is not part of the configuration.
 */
#include "C_Varnex_Job.h"

#include "C_Varnex_Shared_Type.h"
#include "JobConfigMerge.h"
#include "client/varn_client.h"
#include "db/DbConnection.h"
#include "db/DbTime.h"
#include "db/qmk_recordset.h"
#include "db/varn_ids.h"
#include "files/SafeFolderName.h"
#include "files/XmlFields.h"
#include "log/CoreLog.h"

#include <common/DateUtils.h>
#include <common/FileListing.h>
#include <common/GuidString.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace {

constexpr const char* kConfigFile = C_Varnex_Job::kConfigFileName;

// The list element is written even when there are no values; ReadList returns an empty vector for
// an empty list and for a missing one alike.
void WriteList(pugi::xml_node parent, const char* list, const char* item, const std::vector<std::string>& values) {
  pugi::xml_node node = parent.append_child(list);
  for (const auto& value : values) node.append_child(item).text() = value.c_str();
}

// Order and duplicates are kept as the file has them.
std::vector<std::string> ReadList(const pugi::xml_node& parent, const char* list, const char* item) {
  std::vector<std::string> values;
  for (pugi::xml_node node : parent.child(list).children(item)) values.emplace_back(node.text().get());
  return values;
}

void WriteModules(pugi::xml_node parent, const char* list, const std::vector<C_Varnex_Job::Module>& modules) {
  pugi::xml_node node = parent.append_child(list);
  for (const auto& module : modules) {
    pugi::xml_node m = node.append_child("module");
    m.append_attribute("name") = module.name.c_str();
    m.append_attribute("progid") = module.progid.c_str();
    m.append_attribute("parent") = module.parent.c_str();
    m.append_attribute("active") = module.active;
    m.text() = module.config.c_str();
  }
}

// The braces fill Module by position: name, progid, parent, config, active. A member added in the
// middle of the struct would shift the values here. A module without an active attribute counts as
// active.
std::vector<C_Varnex_Job::Module> ReadModules(const pugi::xml_node& parent, const char* list) {
  std::vector<C_Varnex_Job::Module> modules;
  for (pugi::xml_node m : parent.child(list).children("module"))
    modules.push_back({m.attribute("name").value(), m.attribute("progid").value(), m.attribute("parent").value(),
                       m.text().get(), m.attribute("active").as_bool(true)});
  return modules;
}

// The job's own module list as <job_modules><module progid="…" active="true">config</module>…</job_modules>.
void WriteJobModules(pugi::xml_node parent, const std::vector<C_Varnex_Job::JobModule>& modules) {
  pugi::xml_node node = parent.append_child("job_modules");
  for (const auto& module : modules) {
    pugi::xml_node m = node.append_child("module");
    m.append_attribute("progid") = module.progid.c_str();
    m.append_attribute("active") = module.active.c_str();
    m.text() = module.config.c_str();
  }
}

// Here active is text and is kept just as written, so a missing attribute reads as an empty string
// and not as a default, unlike in ReadModules.
std::vector<C_Varnex_Job::JobModule> ReadJobModules(const pugi::xml_node& parent) {
  std::vector<C_Varnex_Job::JobModule> modules;
  for (pugi::xml_node m : parent.child("job_modules").children("module"))
    modules.push_back({m.attribute("progid").value(), m.text().get(), m.attribute("active").value()});
  return modules;
}

// The override set as <overrides><p n="name">value</p>…</overrides>, in its order.
void WriteOverrides(pugi::xml_node parent, const varn_gparams& overrides) {
  pugi::xml_node node = parent.append_child("overrides");
  for (const auto& [name, value] : overrides.entries()) {
    pugi::xml_node p = node.append_child("p");
    p.append_attribute("n") = name.c_str();
    p.text() = value.c_str();
  }
}

// The entries are gathered in document order and handed over together, so the set gets them in the
// order WriteOverrides wrote them.
varn_gparams ReadOverrides(const pugi::xml_node& parent) {
  std::vector<varn_gparams::Entry> entries;
  for (pugi::xml_node p : parent.child("overrides").children("p"))
    entries.emplace_back(p.attribute("n").value(), p.text().get());
  return varn_gparams(std::move(entries));
}

bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

C_Varnex_Job::C_Varnex_Job(varn_client& client, int /*flag*/) : client_(client) {}
C_Varnex_Job::~C_Varnex_Job() = default;

// basedir must be set before this is called: with an empty one the path would be the jobs root
// itself with a slash behind it.
std::string C_Varnex_Job::GetJobConfigDir() const { return client_.folders().jobs_root + "/" + basedir; }

// A configured batches_folder replaces the whole default path; it is not joined to the batches
// root or to basedir.
std::string C_Varnex_Job::GetBatchesDir() const {
  return batches_folder.empty() ? client_.folders().batches_root + "/" + basedir : batches_folder;
}

// The job keeps ownership of the field. The pointer ends with the next read of the configuration,
// which clears the list; an index out of range gives null.
varn_user_field_info* C_Varnex_Job::GetUserField(int index) const {
  if (index < 0 || index >= GetUserFieldCount()) return nullptr;
  return fields[static_cast<size_t>(index)].get();
}

// The comparison is exact, and of several fields with one name the first wins.
varn_user_field_info* C_Varnex_Job::GetUserField(const std::string& name) const {
  for (const auto& field : fields)
    if (field->name == name) return field.get();
  return nullptr;
}

// Duplicate names are not checked and the job is not marked as edited; ReadConfigFrom adds its
// fields through here too. The returned pointer survives later additions, because the vector holds
// owning pointers and not the fields themselves.
varn_user_field_info* C_Varnex_Job::AddUserField(const std::string& name, int type) {
  fields.push_back(std::make_unique<varn_user_field_info>(name, type));
  return fields.back().get();
}

int C_Varnex_Job::IsMasterField(const std::string& name) const { return Contains(masterkey_fields, name); }
int C_Varnex_Job::IsExecutedBeforeType(const std::string& name) const { return Contains(before_type_fields, name); }
int C_Varnex_Job::IsXPanelActive(const std::string& progid) const { return Contains(xpanels, progid); }

// Returns 1 only when the list changed: an empty progid or one already listed gives 0 and leaves
// the edited mark as it was.
int C_Varnex_Job::AddXPanel(const std::string& progid) {
  if (progid.empty() || IsXPanelActive(progid)) return 0;
  xpanels.push_back(progid);
  SetEdited(1);
  return 1;
}

// std::remove returns the end when nothing matched, which is how an unknown progid leaves with 0
// before the job is marked as edited.
int C_Varnex_Job::RemoveXPanel(const std::string& progid) {
  const auto kept = std::remove(xpanels.begin(), xpanels.end(), progid);
  if (kept == xpanels.end()) return 0;
  xpanels.erase(kept, xpanels.end());
  SetEdited(1);
  return 1;
}

C_Varnex_Shared_OCR_Trigger* C_Varnex_Job::AddTrigger(const std::string& name) {
  auto trigger = std::make_unique<C_Varnex_Shared_OCR_Trigger>(this);
  trigger->trigger_name = name;
  return AddTrigger(std::move(trigger));
}

// Takes over the trigger, which must not be null. An id it brings along is kept, and a new one is
// made only when it has none.
C_Varnex_Shared_OCR_Trigger* C_Varnex_Job::AddTrigger(std::unique_ptr<C_Varnex_Shared_OCR_Trigger> trigger) {
  if (trigger->trigger_id.empty()) trigger->trigger_id = NewGuidString();
  triggers.push_back(std::move(trigger));
  return triggers.back().get();
}

// Gives each field that has patterns a job-level trigger linked to it, unless there is one
// already, and returns how many were added. A field "Total" gets the trigger "itag_Total". The job
// is marked as edited only when something was added.
int C_Varnex_Job::CheckFieldPatternsTriggers() {
  int added = 0;
  for (const auto& field : fields) {
    if (PatternListOf(*field).empty()) continue;
    const bool has = std::any_of(triggers.begin(), triggers.end(), [&](const auto& trigger) {
      // A trigger owned by a type does not count, since GetTriggersVector leaves it out for other
      // types.
      return !trigger->IsTypeOwned() && trigger->linked_field == field->GetName();
    });
    if (has) continue;
    AddTrigger("itag_" + field->GetName())->linked_field = field->GetName();
    ++added;
  }
  if (added) SetEdited(1);
  return added;
}

// Returns the job-level triggers together with those of the given type; with a null type, the
// job-level ones alone. Triggers from the job's list come first in their stored order, then those
// kept in the type itself. The pointers are not owned by the caller and end when their trigger is
// removed or the lists are read again.
std::vector<C_Varnex_Shared_OCR_Trigger*> C_Varnex_Job::GetTriggersVector(const C_Varnex_Shared_Type* type, void*,
                                                                          int& owned) const {
  owned = 0;
  std::vector<C_Varnex_Shared_OCR_Trigger*> found;
  for (const auto& trigger : triggers)
    if (!trigger->IsTypeOwned() || (type && varn_compare_ids(trigger->OwnerType(), type->GetGuid())))
      found.push_back(trigger.get());
  if (TriggersKeptWithTypes() && type)
    for (const auto& trigger : type->triggers) found.push_back(trigger.get());
  return found;
}

// Either type may be null. In the job's list the first trigger of that name wins if it is
// job-level or owned by one of the two types, so list order decides between them. The types' own
// lists are searched only after that, the first type before the second.
C_Varnex_Shared_OCR_Trigger* C_Varnex_Job::FindTrigger(const std::string& name, const C_Varnex_Shared_Type* type,
                                                       const C_Varnex_Shared_Type* second_type) const {
  for (const auto& trigger : triggers) {
    if (!trigger->IsCalled(name)) continue;
    if (!trigger->IsTypeOwned()) return trigger.get();
    for (const C_Varnex_Shared_Type* owner : {type, second_type})
      if (owner && varn_compare_ids(trigger->OwnerType(), owner->GetGuid())) return trigger.get();
  }
  if (!TriggersKeptWithTypes()) return nullptr;
  for (const C_Varnex_Shared_Type* owner : {type, second_type}) {
    if (!owner) continue;
    for (const auto& trigger : owner->triggers)
      if (trigger->IsCalled(name)) return trigger.get();
  }
  return nullptr;
}

// Turns a wished name into one that FindTrigger does not find for the same two types. Blanks
// around it are cut, "|" becomes "_" and an empty name becomes "Trigger": " A|B " gives "A_B".
std::string C_Varnex_Job::CheckTriggerName(const std::string& name, const C_Varnex_Shared_Type* type,
                                           const C_Varnex_Shared_Type* second_type) const {
  const size_t first = name.find_first_not_of(" \t\r\n");
  // For " Tot " the first kept character is at 1 and the last at 3, so the length is 3 - 1 + 1 =
  // 3. An all-blank name is caught first, since its position would be npos.
  std::string base = first == std::string::npos ? "" : name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);
  std::replace(base.begin(), base.end(), '|', '_');
  if (base.empty()) base = "Trigger";
  std::string candidate = base;
  // Numbering starts at 2: with "A_B" and "A_B_2" taken, the result is "A_B_3".
  for (int n = 2; FindTrigger(candidate, type, second_type); ++n) candidate = base + "_" + std::to_string(n);
  return candidate;
}

int C_Varnex_Job::removeTrigger(const C_Varnex_Shared_OCR_Trigger* trigger) {
  return RemoveTriggerFromList(triggers, trigger);
}

// A masterkey without links counts 0. Looking it up with find leaves the map as it is, where
// operator[] would add the key.
int C_Varnex_Job::type_detection_masterkey_types_count(const std::string& masterkey) const {
  auto found = masterkeys.find(masterkey);
  return found == masterkeys.end() ? 0 : static_cast<int>(found->second.size());
}

// Opens the configuration of one folder after another until an id matches, so the cost grows with
// the number of jobs. Ids are compared in canonical form on both sides, and an id that comes out
// empty ends the search at once, as it could otherwise match a configuration without an id.
std::string C_Varnex_Job::FolderOfJobId(varn_client& client, const std::string& id) {
  const std::string wanted = varn_canonical_id(id);
  if (wanted.empty()) return "";
  const std::string root = client.folders().jobs_root;
  std::vector<std::string> folders;
  ListSubFolders(root + "/*", folders);
  for (const std::string& folder : folders) {
    pugi::xml_document doc;
    try {
      // The name is checked before it goes into a path, and the || keeps the file from being
      // opened when the check fails.
      if (!IsSafeFolderName(folder) || !TryLoadXmlFile(doc, root + "/" + folder + "/" + kConfigFile, "varn_job"))
        continue;
    } catch (const std::exception&) {
      continue;  // a broken configuration names no job
    }
    if (varn_canonical_id(doc.document_element().attribute("id").value()) == wanted) return folder;
  }
  return "";
}

// The job folder for a key: "name@id" and ids through qmv_jobs; else a folder of that name
// with a configuration; else the folder whose configuration holds the key's id.
std::string C_Varnex_Job::ResolveFolder(const std::string& key) {
  // Takes what follows the last "@": "Invoices@12" and "a@b@12" both give "12", and a key without
  // "@" is taken whole.
  std::string id = key.substr(key.find('@') == std::string::npos ? 0 : key.rfind('@') + 1);
  if (client_.IsQMVConnected()) {
    qmk_recordset rs(client_);
    rs.add_param("id", varn_canonical_id(id));
    rs.add_param("key", key);
    rs.add_param("key2", key);
    // A failed query, no row or a row with an empty folder all fall through to the search on disk
    // below.
    if (rs.do_select("SELECT job_basedir FROM qmv_jobs WHERE id_job = :id OR job_name = :key OR job_basedir = :key2") &&
        !rs.is_eof() && !rs.get_val_string("job_basedir").empty())
      return rs.get_val_string("job_basedir");
  }
  if (IsSafeFolderName(key) && std::filesystem::exists(client_.folders().jobs_root + "/" + key + "/" + kConfigFile))
    return key;
  std::string folder = FolderOfJobId(client_, id);
  // When nothing matched, the key itself is returned, so the result may name a folder that does
  // not exist; Load checks that the name is safe before using it.
  return folder.empty() ? key : folder;
}

// Replaces the loaded types, so earlier pointers to them end here. Each XML file in the types
// folder is loaded under its name without the extension, one that does not load is left out, and
// the count of loaded types is returned.
int C_Varnex_Job::LoadTypesV2(int /*flag*/) {
  types.clear();
  std::vector<std::string> files;
  ListFiles(GetDocTypesDir() + "/*.xml", files, false, 0, "", "");
  // Sorting fixes the order of the types, whatever order the folder listing gives.
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    auto type = std::make_unique<C_Varnex_Shared_Type>(client_);
    if (type->Load(*this, std::filesystem::path(file).stem().string())) types.push_back(std::move(type));
  }
  return static_cast<int>(types.size());
}

// Brings the rows in qmv_jobtypes in line with the types in memory: each type writes its row, then
// rows of this job whose id no type has are deleted. The types are read from disk only when none
// are loaded. Without a database connection the result is 0.
int C_Varnex_Job::check_job_types_database(const std::string& /*unused*/) {
  if (types.empty()) LoadTypesV2(0);
  return CoreGuard("C_Varnex_Job::check_job_types_database", [&] {
    if (!client_.IsQMVConnected()) return 0;
    for (const auto& type : types) type->WriteRow(GetGuid());
    qmk_recordset rs(client_);
    rs.add_param_id("job", GetGuid());
    if (!rs.do_select("SELECT id_type FROM qmv_jobtypes WHERE id_job = :job"))
      throw std::runtime_error(rs.last_error());
    // The ids are collected first and deleted once the recordset is closed, so no row is removed
    // while the result is still being walked.
    std::vector<std::string> gone;
    for (; !rs.is_eof(); rs.move_next()) {
      const std::string row = rs.get_val_string("id_type");
      if (std::none_of(types.begin(), types.end(), [&](const auto& type) { return varn_compare_ids(type->guid, row); }))
        gone.push_back(row);
    }
    rs.close();
    for (const std::string& row : gone) {
      qmk_recordset remove(client_);
      remove.add_param("id", row);
      remove.execute_or_throw("DELETE FROM qmv_jobtypes WHERE id_type = :id");
    }
    return 1;
  });
}

// Returns 0 when the key leads to no safe folder name. basedir has to be set before ReadConfig,
// which builds its path from it.
int C_Varnex_Job::Load(const std::string& key, const std::string& /*unused*/, int /*flag*/, int /*flag2*/) {
  return CoreGuard("C_Varnex_Job::Load", [&] {
    std::string folder = ResolveFolder(key);
    if (!IsSafeFolderName(folder)) return 0;
    basedir = folder;
    ReadConfig();
    // This is the baseline for the next save. It is the text this object would write, not the text
    // of the file, so defaults filled in while reading do not look like changes made by the user.
    loaded_config_ = ConfigText();
    // Cleared without a connection too, so that links from an earlier load do not stay behind.
    masterkeys.clear();
    if (client_.IsQMVConnected()) ReadMasterKeyLinks();
    edited_ = 0;
    return 1;
  });
}

// One save at a time in the process: the stored file is read, merged and written in one go.
static std::mutex& JobSaveMutex() {
  static std::mutex mutex;
  return mutex;
}

// Returns 0 when the merge was refused; save_conflicts_ then names the values concerned, and the
// edited mark stays.
int C_Varnex_Job::Save(int /*flag*/) {
  save_conflicts_.clear();
  return CoreGuard("C_Varnex_Job::Save", [&] {
    // The name is checked before any folder is created, because it becomes part of the path.
    if (!IsSafeFolderName(basedir)) throw std::runtime_error("The job folder name '" + basedir + "' is not valid");
    // The id must be final before the configuration is built, so that the file and the database
    // row carry the same one.
    if (Id.empty()) Id = NewGuidString();
    Id = varn_canonical_id(Id);
    std::filesystem::create_directories(GetJobConfigDir());
    // Held until the function object returns, so the database row is written under it as well. It
    // orders saves within this process, not those of other processes.
    const std::lock_guard<std::mutex> lock(JobSaveMutex());
    pugi::xml_document mine;
    BuildReadBackConfig(mine);
    pugi::xml_document stored;
    if (!MergeIntoStored(mine, stored)) return 0;
    // The row takes name and description from the merged result and not from this object, which
    // may still hold an older name than the one another session stored.
    const pugi::xml_node root = stored.document_element();
    if (client_.IsQMVConnected()) SaveRow(root.attribute("name").value(), root.child("description").text().get());
    edited_ = 0;
    return 1;
  });
}

// Printed raw, without indentation or line breaks added, so the text depends on the values alone.
std::string C_Varnex_Job::ConfigText() const {
  pugi::xml_document doc;
  BuildConfig(doc);
  std::ostringstream out;
  doc.print(out, "", pugi::format_raw);
  return out.str();
}

// The configuration as it reads back from its text: an element built with an empty text prints
// otherwise than one read back, so that values compare alike only in one form.
void C_Varnex_Job::BuildReadBackConfig(pugi::xml_document& doc) const {
  // An empty description, for one, has a text node when built but none once parsed; the trip
  // through text removes that difference.
  doc.load_string(ConfigText().c_str());
}

// The stored configuration as this object would write it, so that both compare value by value.
bool C_Varnex_Job::ReadStoredConfig(pugi::xml_document& doc) const {
  pugi::xml_document file;
  // False here makes MergeIntoStored write the whole configuration instead of merging.
  if (!TryLoadXmlFile(file, GetJobConfigDir() + "/" + kConfigFile, "varn_job")) return false;
  // A temporary job reads the file and writes it out again, which gives the stored side the same
  // defaults and element order as the other two sides. It touches neither this object nor the
  // disk.
  C_Varnex_Job stored(client_, 0);
  stored.basedir = basedir;
  stored.ReadConfigFrom(file.document_element());
  stored.BuildReadBackConfig(doc);
  return true;
}

// Writes what this object changed since it was loaded or last saved into the stored file and
// leaves the result in `stored`; every other value stays as another session may have stored
// it. A change refused (another session stored the same value meanwhile) or not written is
// dropped: a later save does not write it either.
bool C_Varnex_Job::MergeIntoStored(const pugi::xml_document& mine, pugi::xml_document& stored) {
  const std::string path = GetJobConfigDir() + "/" + kConfigFile;
  pugi::xml_document base;
  // Merging needs a baseline from an earlier load or save, and a stored file that can be read. A
  // new job has neither, so its configuration is written whole. ReadStoredConfig comes last
  // because it is also what fills stored.
  const bool merging = !loaded_config_.empty() && base.load_string(loaded_config_.c_str()) && ReadStoredConfig(stored);
  std::ostringstream mine_text;
  mine.print(mine_text, "", pugi::format_raw);
  // The baseline moves on before the outcome is known; the old one is already parsed into base.
  // Say A was loaded, this object holds B and the file holds C: the save is refused, but the
  // baseline is now B, so the next save sees no change there and leaves C in place.
  loaded_config_ = mine_text.str();
  if (!merging) {
    stored.reset(mine);
    SaveXmlAtomically(stored, path);
    return true;
  }
  // The file is not written, but stored is filled already, so the caller can still refresh the
  // database row from it.
  if (JobConfigMerge::Unchanged(base.document_element(), mine.document_element())) return true;
  save_conflicts_ = JobConfigMerge::Merge(base.document_element(), mine.document_element(), stored.document_element());
  if (!save_conflicts_.empty()) {
    std::string names;
    for (const std::string& name : save_conflicts_) names += (names.empty() ? "" : ", ") + name;
    LogCoreError("C_Varnex_Job::Save", "Job '" + basedir + "': another session stored " + names + " meanwhile");
    // Returns before the file is written, so when one value conflicts, the other changes of this
    // save are not stored either.
    return false;
  }
  SaveXmlAtomically(stored, path);
  return true;
}

// Inserts the row or updates the one with the same id. created is missing from the update part on
// purpose of the statement's effect: a later save keeps the time of the first. A job without a
// name is listed under its folder name.
void C_Varnex_Job::SaveRow(const std::string& name, const std::string& description) {
  qmk_recordset rs(client_);
  rs.add_param("id_job", Id);
  rs.add_param("job_name", name.empty() ? basedir : name);
  rs.add_param("job_description", description);
  rs.add_param("job_basedir", basedir);
  rs.add_param("created", NowLocalTm());
  const std::string sql =
      "INSERT INTO qmv_jobs (id_job, job_name, job_description, job_basedir, created) "
      "VALUES (:id_job, :job_name, :job_description, :job_basedir, :created) ON CONFLICT (id_job) DO UPDATE SET "
      "job_name = excluded.job_name, job_description = excluded.job_description, job_basedir = excluded.job_basedir";
  if (rs.do_execute(sql) < 0) throw std::runtime_error(rs.last_error());
}

// The job's plain texts and lists, as child elements of the same names on both ways.
const std::vector<std::pair<const char*, std::string C_Varnex_Job::*>>& C_Varnex_Job::TextMembers() {
  // An entry added here is both written and read without further code. The names are part of the
  // file format: after renaming one, the value in existing files would no longer be found and
  // would read as empty.
  static const std::vector<std::pair<const char*, std::string C_Varnex_Job::*>> members = {
      {"description", &C_Varnex_Job::Description},
      {"batches_folder", &C_Varnex_Job::batches_folder},
      {"processing_steps", &C_Varnex_Job::processing_steps},
      {"masterkeys_title", &C_Varnex_Job::masterkeys_title},
      {"share_type_field", &C_Varnex_Job::share_type_field},
      {"doc_load_script", &C_Varnex_Job::doc_load_script},
      {"any_value_script", &C_Varnex_Job::any_value_script},
      {"task_Ocr_Options_PDFComplete", &C_Varnex_Job::task_Ocr_Options_PDFComplete},
      {"job_set_tomanualindex_after_typedetect", &C_Varnex_Job::job_set_tomanualindex_after_typedetect},
      {"job_types_onnewtype_status", &C_Varnex_Job::job_types_onnewtype_status},
      {"job_masterkey_onnotdetected", &C_Varnex_Job::job_masterkey_onnotdetected},
      {"task_OnExportBegin_cfg", &C_Varnex_Job::task_OnExportBegin_cfg},
      {"task_OnExportFinish_cfg", &C_Varnex_Job::task_OnExportFinish_cfg},
      {"batch_basename", &C_Varnex_Job::batch_basename},
      {"new_module_config", &C_Varnex_Job::new_module_config}};
  return members;
}

const std::vector<std::pair<const char*, int C_Varnex_Job::*>>& C_Varnex_Job::OptionMembers() {
  // Each of these is an integer attribute of the root element and reads as 0 when missing, except
  // type_detection_active, which ReadConfigFrom then derives from the processing steps.
  static const std::vector<std::pair<const char*, int C_Varnex_Job::*>> members = {
      {"type_detection_active", &C_Varnex_Job::type_detection_active},
      {"job_documentTypeMASTERKEYMODE", &C_Varnex_Job::job_documentTypeMASTERKEYMODE},
      {"job_documentTypeAlwaysCreateTypeForMasterKey", &C_Varnex_Job::job_documentTypeAlwaysCreateTypeForMasterKey},
      {"job_documentTypeLinkToExistingOne", &C_Varnex_Job::job_documentTypeLinkToExistingOne},
      {"job_types_analysis", &C_Varnex_Job::job_types_analysis},
      {"job_types_confidence", &C_Varnex_Job::job_types_confidence},
      {"post_class_RESETFIELDS", &C_Varnex_Job::post_class_RESETFIELDS},
      {"job_event_trace_active", &C_Varnex_Job::job_event_trace_active}};
  return members;
}

const std::vector<C_Varnex_Job::ListMember>& C_Varnex_Job::ListMembers() {
  // The first name is the element around the list, the second the element of each value. "field"
  // can serve several lists because ReadList looks only inside the element of its own list.
  static const std::vector<ListMember> members = {{"flow", "stage", &C_Varnex_Job::flow_stages},
                                                  {"masterkey_fields", "field", &C_Varnex_Job::masterkey_fields},
                                                  {"before_type_fields", "field", &C_Varnex_Job::before_type_fields},
                                                  {"itag_fields", "field", &C_Varnex_Job::itag_fields},
                                                  {"xpanels", "progid", &C_Varnex_Job::xpanels}};
  return members;
}

// Whatever the document held is dropped first. The masterkey links are not written, since Load
// takes them from the database, and separation has no element of its own, since it is derived from
// the settings. A new member has to be added here and in ReadConfigFrom, or it is lost on the next
// save and load.
void C_Varnex_Job::BuildConfig(pugi::xml_document& doc) const {
  doc.reset();
  pugi::xml_node root = doc.append_child("varn_job");
  root.append_attribute("version") = 1;
  root.append_attribute("id") = Id.c_str();
  root.append_attribute("name") = Name.c_str();
  root.append_attribute("doctype_version") = doctype_version;
  root.append_attribute("trigger_engine_version") = trigger_engine_version;
  root.append_attribute("db_job") = db_job;
  root.append_attribute("ocr_engine") = ocr_engine.c_str();
  root.append_attribute("masterkey_active") = masterkey_active;
  root.append_attribute("learn_new_types") = learn_new_types;
  root.append_attribute("page_level_type_detection") = page_level_type_detection;
  root.append_attribute("batch_out_noclose_with_errors") = batch_out_noclose_with_errors;
  root.append_attribute("postproc_setasindex") = POSTPROC_SETASINDEX;
  root.append_attribute("postproc_setasindex_omit_user_batches") = POSTPROC_SETASINDEX_OMIT_USER_BATCHES;
  root.append_attribute("postproc_setasindex_omit_not_configured") = POSTPROC_SETASINDEX_OMIT_NOT_CONFIGURED;
  for (const auto& [name, member] : OptionMembers()) root.append_attribute(name) = this->*member;
  for (const auto& [tag, member] : TextMembers()) root.append_child(tag).text() = (this->*member).c_str();
  for (const auto& list : ListMembers()) WriteList(root, list.list, list.item, this->*list.member);
  WriteFieldList(root.append_child("fields"));
  WriteModules(root, "converters", converters);
  WriteModules(root, "outputs", output_modules);
  WriteJobModules(root, job_modules);
  WriteActionsAndLinks(root);
  WriteTriggerList(root.append_child("triggers"), triggers);
  WriteXmlFields(root.append_child("settings"), "p", settings);
  WriteOverrides(root, overrides);
}

// The order of the fields is kept, and GetUserField by index depends on it. The link roles are
// written as repeated elements, so their order and any duplicates survive as well.
void C_Varnex_Job::WriteFieldList(pugi::xml_node list) const {
  for (const auto& field : fields) {
    pugi::xml_node f = list.append_child("field");
    f.append_attribute("name") = field->name.c_str();
    f.append_attribute("type") = field->type;
    f.append_attribute("display") = field->display_name.c_str();
    f.append_attribute("description") = field->description.c_str();
    WriteXmlFields(f, "p", field->properties);
    for (const auto& [role, column] : field->dblink_roles) {
      pugi::xml_node pair = f.append_child("dblink");
      pair.append_attribute("role") = role.c_str();
      pair.append_attribute("column") = column.c_str();
    }
  }
}

void C_Varnex_Job::WriteActionsAndLinks(pugi::xml_node root) const {
  pugi::xml_node actions = root.append_child("actions");
  // Left out when empty; ReadUserButtons then reads an empty script from the missing element.
  if (!user_buttons_script.empty()) actions.append_child("update_script").text() = user_buttons_script.c_str();
  for (const auto& button : user_buttons) {
    pugi::xml_node a = actions.append_child("action");
    a.append_attribute("caption") = button.caption.c_str();
    a.append_attribute("tooltip") = button.tooltip.c_str();
    a.append_attribute("key") = button.key_text.c_str();
    a.append_attribute("style") = button.style_class.c_str();
    a.append_attribute("visible") = button.visible ? 1 : 0;
    a.append_attribute("enabled") = button.enabled ? 1 : 0;
    a.text() = button.script.c_str();
  }
  pugi::xml_node links = root.append_child("dblinks");
  for (const auto& link : db_links) {
    pugi::xml_node l = links.append_child("dblink");
    l.append_attribute("name") = link.name.c_str();
    l.append_attribute("connection") = link.connection.c_str();
    l.append_attribute("schema") = link.schema.c_str();
    l.append_attribute("table") = link.table.c_str();
    // The target is the text of the element, while everything else about the link is in attributes
    // and in the "extra" children that follow.
    l.text() = link.target.c_str();
    for (const DbLinkField& extra : link.extra_fields) {
      pugi::xml_node e = l.append_child("extra");
      e.append_attribute("name") = extra.name.c_str();
      e.append_attribute("role") = extra.role.c_str();
      e.append_attribute("column") = extra.column.c_str();
    }
  }
}

// Files written before the buttons had their look keep their actions as shown and enabled
// buttons of the default look.
void C_Varnex_Job::ReadUserButtons(pugi::xml_node actions) {
  // The old buttons go first, so reading a second time replaces them instead of adding to them.
  user_buttons.clear();
  user_buttons_script = actions.child("update_script").text().get();
  for (pugi::xml_node a : actions.children("action")) {
    varn_user_button button;
    button.script = a.text().get();
    button.caption = a.attribute("caption").value();
    button.tooltip = a.attribute("tooltip").value();
    button.key_text = a.attribute("key").value();
    button.style_class = a.attribute("style").value();
    button.visible = a.attribute("visible").as_int(1) != 0;
    button.enabled = a.attribute("enabled").as_int(1) != 0;
    user_buttons.push_back(std::move(button));
  }
}

void C_Varnex_Job::ReadConfig() {
  pugi::xml_document doc;
  LoadXmlFile(doc, GetJobConfigDir() + "/" + kConfigFile, "varn_job");
  ReadConfigFrom(doc.document_element());
}

// Replaces the configuration members with what the node holds. It is used for this object and for
// the temporary one in ReadStoredConfig, so it must not depend on the file or on a loaded state.
// The document types and masterkey links are not touched. Missing versions and a missing
// masterkey_active read as 1, other missing numbers as 0.
void C_Varnex_Job::ReadConfigFrom(const pugi::xml_node& root) {
  Id = varn_canonical_id(root.attribute("id").value());
  Name = root.attribute("name").value();
  doctype_version = root.attribute("doctype_version").as_int(1);
  trigger_engine_version = root.attribute("trigger_engine_version").as_int(1);
  db_job = root.attribute("db_job").as_int();
  ocr_engine = root.attribute("ocr_engine").value();
  masterkey_active = root.attribute("masterkey_active").as_int(1);
  learn_new_types = root.attribute("learn_new_types").as_int();
  page_level_type_detection = root.attribute("page_level_type_detection").as_int();
  batch_out_noclose_with_errors = root.attribute("batch_out_noclose_with_errors").as_int();
  POSTPROC_SETASINDEX = root.attribute("postproc_setasindex").as_int();
  POSTPROC_SETASINDEX_OMIT_USER_BATCHES = root.attribute("postproc_setasindex_omit_user_batches").as_int();
  POSTPROC_SETASINDEX_OMIT_NOT_CONFIGURED = root.attribute("postproc_setasindex_omit_not_configured").as_int();
  for (const auto& [name, member] : OptionMembers()) this->*member = root.attribute(name).as_int();
  for (const auto& [tag, member] : TextMembers()) this->*member = root.child(tag).text().get();
  for (const auto& list : ListMembers()) this->*list.member = ReadList(root, list.list, list.item);
  // A file written before the flag was kept: the flag follows the steps.
  if (!root.attribute("type_detection_active"))
    type_detection_active = processing_steps.find("TYPEDETECT") != std::string::npos;
  // Frees the fields of the earlier configuration, and with them the objects behind pointers that
  // GetUserField or AddUserField returned.
  fields.clear();
  for (pugi::xml_node f : root.child("fields").children("field")) {
    varn_user_field_info* field = AddUserField(f.attribute("name").value(), f.attribute("type").as_int());
    field->display_name = f.attribute("display").value();
    field->description = f.attribute("description").value();
    ReadXmlFields(f, "p", field->properties);
    for (pugi::xml_node pair : f.children("dblink"))
      field->dblink_roles.emplace_back(pair.attribute("role").value(), pair.attribute("column").value());
  }
  converters = ReadModules(root, "converters");
  output_modules = ReadModules(root, "outputs");
  job_modules = ReadJobModules(root);
  ReadUserButtons(root.child("actions"));
  db_links.clear();
  for (pugi::xml_node l : root.child("dblinks").children("dblink")) {
    // Filled by position: name, target, connection, schema, table and the extra fields, which
    // start empty and are added below. child_value gives the element's own text, where
    // WriteActionsAndLinks put the target.
    DbLink link{l.attribute("name").value(),       l.child_value(),
                l.attribute("connection").value(), l.attribute("schema").value(),
                l.attribute("table").value(),      {}};
    for (pugi::xml_node e : l.children("extra"))
      link.extra_fields.push_back(
          {e.attribute("name").value(), e.attribute("role").value(), e.attribute("column").value()});
    db_links.push_back(std::move(link));
  }
  ReadTriggerList(root.child("triggers"), triggers);
  // AddTrigger gives ids to new triggers, and this does the same for stored ones without one, so
  // each trigger has an id after reading.
  for (const auto& trigger : triggers)
    if (trigger->trigger_id.empty()) trigger->trigger_id = NewGuidString();
  settings.clear();
  ReadXmlFields(root.child("settings"), "p", settings);
  overrides = ReadOverrides(root);
  // Must come after the settings are read, as it is worked out from them. A change made to
  // separation alone would not reach the file.
  separation = JobSeparation::FromSettings(settings);
}

// The pointer goes straight into the vector, so unlike a field or trigger pointer it may end as
// soon as a module is added or removed. An unknown progid gives null.
C_Varnex_Job::JobModule* C_Varnex_Job::FindJobModule(const std::string& progid) {
  for (auto& module : job_modules)
    if (module.progid == progid) return &module;
  return nullptr;
}

// Reads the counter without changing it. A job that has no row yet counts as being at 1, and no
// row is created for it.
long long C_Varnex_Job::get_batch_current() {
  long long counter = 1;
  CoreGuard("C_Varnex_Job::get_batch_current", [&] {
    qmk_recordset rs(client_);
    rs.add_param_id("job", Id);
    if (!rs.do_select("SELECT counter FROM qmv_job_batch_counters WHERE id_job = :job"))
      throw std::runtime_error(rs.last_error());
    if (!rs.is_eof()) counter = std::stoll(rs.get_val_string("counter"));
    return 1;
  });
  return counter;
}

// Joins the local date and the counter, filled up to six digits: 42 ends the name in "_000042",
// and a counter above 999999 simply takes more. The counter is not advanced, so calls on the same
// day give the same name until it is.
std::string C_Varnex_Job::Current_BatchName() {
  char counter[32];
  std::snprintf(counter, sizeof counter, "%06lld", get_batch_current());
  return FormatLocalTime(std::time(nullptr), "%Y%m%d") + "_" + counter;
}

// Advances the counter and returns the new value. For a job without a row the insert stores 1 and
// the update makes it 2, which follows on from the 1 that get_batch_current reports before; an
// existing row is left alone by the insert.
long long C_Varnex_Job::BatchName_Inc() {
  long long counter = 0;
  CoreGuard("C_Varnex_Job::BatchName_Inc", [&] {
    qmk_recordset insert(client_);
    insert.add_param_id("job", Id);
    insert.execute_or_throw(
        "INSERT INTO qmv_job_batch_counters (id_job, counter) VALUES (:job, 1) "
        "ON CONFLICT (id_job) DO NOTHING");
    qmk_recordset update(client_);
    update.add_param_id("job", Id);
    // The addition is done inside the database, so two sessions advancing the counter at once do
    // not overwrite each other's step.
    update.execute_or_throw("UPDATE qmv_job_batch_counters SET counter = counter + 1 WHERE id_job = :job");
    counter = get_batch_current();
    return 1;
  });
  return counter;
}
