/*
 * Keeps a document type in two places: an XML file named by its guid, which holds fields, zones
 * and triggers, and a row of qmv_jobtypes, which holds status and edit lock. Load reads the file
 * and then, when connected, the row; Save writes the file first and then the row. Changes in
 * memory raise `edited_`, and a completed Load or Save resets it. Images lie beside the XML file
 * under the same id, so a type needs its guid before they can be stored.
 */
#include "C_Varnex_Shared_Type.h"

#include "C_Varnex_Job.h"
#include "client/varn_client.h"
#include "db/DbConnection.h"
#include "db/DbTime.h"
#include "db/qmk_recordset.h"
#include "db/varn_ids.h"
#include "files/XmlFields.h"
#include "log/CoreLog.h"
#include "users/qmv_user.h"

#include <common/GuidString.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace {

// Type ids become file names: only GUID text is accepted.
std::string CheckedTypeId(const std::string& guid) {
  // The check runs on the canonical form, which must be 36 characters of digits, capital A to F
  // and dashes. Text such as "../x" throws here, before it can become part of a path.
  std::string id = varn_canonical_id(guid);
  if (id.size() != 36 || id.find_first_not_of("0123456789ABCDEF-") != std::string::npos)
    throw std::runtime_error("'" + guid + "' is not a document type id");
  return id;
}

// Type files of the first form name the zone's 1-based page ("page") instead of its rule.
void ReadZonePlacement(const pugi::xml_node& f, C_Varnex_Shared_Type_DataField& field) {
  const pugi::xml_attribute rule = f.attribute("page_rule");
  // A present "page_rule" wins, even when it is 0. Without it the page number is converted, and a
  // file with neither attribute counts as page 1.
  field.page_rule = rule ? rule.as_int() : PageRuleOfPage(f.attribute("page").as_int(1));
  field.template_left = f.attribute("template_left").as_float();
  field.template_top = f.attribute("template_top").as_float();
  field.template_right = f.attribute("template_right").as_float();
  field.template_bottom = f.attribute("template_bottom").as_float();
}

void WriteZonePlacement(const C_Varnex_Shared_Type_DataField& field, pugi::xml_node& f) {
  // Only the rule is written, never "page", so a file of the first form takes the newer form at
  // its next save.
  f.append_attribute("page_rule") = field.page_rule;
  f.append_attribute("template_left") = field.template_left;
  f.append_attribute("template_top") = field.template_top;
  f.append_attribute("template_right") = field.template_right;
  f.append_attribute("template_bottom") = field.template_bottom;
}

}  // namespace

C_Varnex_Shared_Type::C_Varnex_Shared_Type(varn_client& client) : client_(client) {}
C_Varnex_Shared_Type::~C_Varnex_Shared_Type() = default;

// Throws when `guid` is empty or no GUID text, so Save has to give a new type its id before asking
// for the path.
std::string C_Varnex_Shared_Type::FilePath(C_Varnex_Job& job) const {
  return job.GetDocTypesDir() + "/" + CheckedTypeId(guid) + ".xml";
}

int C_Varnex_Shared_Type::Load(C_Varnex_Job& job, const std::string& type_id, void*) {
  return CoreGuard("C_Varnex_Shared_Type::Load", [&] {
    // Set before the file is opened, because FilePath builds the path from this member.
    guid = CheckedTypeId(type_id);
    pugi::xml_document doc;
    LoadXmlFile(doc, FilePath(job), "varn_doctype");
    pugi::xml_node root = doc.document_element();
    name = root.attribute("name").value();
    // A file without a version or an offset_detection attribute reads as 1 for that value.
    version = root.attribute("version").as_int(1);
    offset_detection = root.attribute("offset_detection").as_int(1);
    description = root.child("description").text().get();
    // Frees the old field objects: pointers from GetField or AddField don't outlive a Load.
    fields.clear();
    for (pugi::xml_node f : root.child("fields").children("field")) {
      C_Varnex_Shared_Type_DataField* field = AddField(f.attribute("datafield").value());
      field->guid = f.attribute("guid").value();
      field->has_zone = f.attribute("has_zone").as_int();
      field->left = f.attribute("left").as_float();
      field->top = f.attribute("top").as_float();
      field->right = f.attribute("right").as_float();
      field->bottom = f.attribute("bottom").as_float();
      ReadZonePlacement(f, *field);
      ReadXmlFields(f, "p", field->properties);
    }
    ReadTriggerList(root.child("triggers"), triggers);
    // Without a connection, status and edit lock keep the values this object already had.
    if (client_.IsQMVConnected()) ReadRow();
    // Only the address is kept, for Reload, so the job must outlive this object or at least its
    // last Reload.
    job_ = &job;
    edited_ = 0;
    return 1;
  });
}

void C_Varnex_Shared_Type::ReadRow() {
  qmk_recordset rs(client_);
  rs.add_param_id("id", guid);
  if (!rs.do_select("SELECT status, editstatus, id_edituser, edit_holder FROM qmv_jobtypes WHERE id_type = :id"))
    throw std::runtime_error(rs.last_error());
  // A type without a row is no error; the four members simply stay as they were.
  if (rs.is_eof()) return;
  status = rs.get_val_string("status");
  editstatus = std::atoi(rs.get_val_string("editstatus").c_str());
  id_edituser = rs.get_val_string("id_edituser");
  edit_holder = rs.get_val_string("edit_holder");
}

// Inserts the row or, when the id exists, updates job, name, version and `updated`. The creation
// time, status and edit lock are left out of the update, so saving a type neither resets its
// status nor releases a lock.
void C_Varnex_Shared_Type::EnsureRow(const std::string& job_id) {
  qmk_recordset rs(client_);
  rs.add_param_id("id_type", guid);
  rs.add_param_id("id_job", job_id);
  rs.add_param("name", name);
  rs.add_param("version", version);
  rs.add_param("created", NowLocalTm());
  rs.add_param("updated", NowLocalTm());
  rs.execute_or_throw(
      "INSERT INTO qmv_jobtypes (id_type, id_job, name, version, created, updated) "
      "VALUES (:id_type, :id_job, :name, :version, :created, :updated) ON CONFLICT (id_type) DO UPDATE SET "
      "id_job = excluded.id_job, name = excluded.name, version = excluded.version, updated = excluded.updated");
}

int C_Varnex_Shared_Type::Save(C_Varnex_Job& job) {
  return CoreGuard("C_Varnex_Shared_Type::Save", [&] {
    // An existing id is kept, so saving again replaces the same file. Clearing `guid` beforehand
    // is how CreateSubtype gets a new one.
    if (guid.empty()) guid = NewGuidString();
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("varn_doctype");
    root.append_attribute("guid") = CheckedTypeId(guid).c_str();
    root.append_attribute("name") = name.c_str();
    root.append_attribute("version") = version;
    root.append_attribute("offset_detection") = offset_detection;
    root.append_child("description").text() = description.c_str();
    pugi::xml_node list = root.append_child("fields");
    for (const auto& field : fields) {
      pugi::xml_node f = list.append_child("field");
      f.append_attribute("datafield") = field->datafield.c_str();
      f.append_attribute("guid") = field->guid.c_str();
      f.append_attribute("has_zone") = field->has_zone;
      f.append_attribute("left") = field->left;
      f.append_attribute("top") = field->top;
      f.append_attribute("right") = field->right;
      f.append_attribute("bottom") = field->bottom;
      WriteZonePlacement(*field, f);
      WriteXmlFields(f, "p", field->properties);
    }
    WriteTriggerList(root.append_child("triggers"), triggers);
    // The folder may not exist before a job's first type is saved; an existing folder is no error.
    std::filesystem::create_directories(job.GetDocTypesDir());
    SaveXmlAtomically(doc, FilePath(job));
    // Comes after the file, so a failure to write the file leaves the row untouched.
    if (client_.IsQMVConnected()) EnsureRow(job.GetGuid());
    job_ = &job;
    edited_ = 0;
    return 1;
  });
}

int C_Varnex_Shared_Type::RenameType(C_Varnex_Job& job, const std::string& new_name) {
  name = new_name;
  return Save(job);
}

// Loads the whole type into a temporary object on each call, so the name is the stored one, not
// one changed in memory. An id that can't be loaded gives empty text.
std::string C_Varnex_Shared_Type::GetTypeName(C_Varnex_Job& job, const std::string& type_id) {
  C_Varnex_Shared_Type type(job.client());
  return type.Load(job, type_id) ? type.name : "";
}

int C_Varnex_Shared_Type::GetTypeVersion(C_Varnex_Job& job, const std::string& type_id) {
  C_Varnex_Shared_Type type(job.client());
  return type.Load(job, type_id) ? type.version : 0;
}

namespace {

// The type's image files: the sample page and its two previews.
constexpr const char* kSampleSuffix = ".png";
constexpr const char* kThumbnailSuffix = "_thumb.png";
constexpr const char* kThumbnailHRSuffix = "_hr.png";

// Gives the path only when the file exists, otherwise empty text. SaveLocal takes empty text as
// "no image", so these results can be handed straight to it.
std::string ImageOfType(C_Varnex_Job& job, const std::string& guid, const char* suffix) {
  if (guid.empty()) return "";
  std::string path = job.GetDocTypesDir() + "/" + varn_canonical_id(guid) + suffix;
  return std::filesystem::exists(path) ? path : "";
}

}  // namespace

std::string C_Varnex_Shared_Type::GetThumbNailOR(C_Varnex_Job& job) const {
  return ImageOfType(job, guid, kSampleSuffix);
}
std::string C_Varnex_Shared_Type::GetCachedThumbNail(C_Varnex_Job& job) const {
  return ImageOfType(job, guid, kThumbnailSuffix);
}
std::string C_Varnex_Shared_Type::GetThumbNailHR(C_Varnex_Job& job) const {
  return ImageOfType(job, guid, kThumbnailHRSuffix);
}

int C_Varnex_Shared_Type::SaveLocal(C_Varnex_Job& job, const std::string& thumbnail, const std::string& thumbnail_hr,
                                    const std::string& sample, int) {
  // Save comes first because it provides the guid that names the images and creates the folder
  // they are copied to.
  if (!Save(job)) return 0;
  return CoreGuard("C_Varnex_Shared_Type::SaveLocal", [&] {
    const std::pair<const std::string*, const char*> images[] = {
        {&thumbnail, kThumbnailSuffix}, {&thumbnail_hr, kThumbnailHRSuffix}, {&sample, kSampleSuffix}};
    for (const auto& [source, suffix] : images) {
      // An image that isn't given or doesn't exist is skipped, and one stored earlier under that
      // suffix stays.
      if (source->empty() || !std::filesystem::exists(*source)) continue;
      const std::string target = job.GetDocTypesDir() + "/" + CheckedTypeId(guid) + suffix;
      // When the caller passes the type's own stored image, source and target are the same file,
      // which copy_file reports as an error.
      if (std::filesystem::path(*source) != std::filesystem::path(target))
        std::filesystem::copy_file(*source, target, std::filesystem::copy_options::overwrite_existing);
    }
    return 1;
  });
}

// Makes a new type from the stored file of this one, so changes here that were not saved don't
// reach the copy. The caller owns the result; null means that a step did not succeed, and files
// written by then stay.
std::unique_ptr<C_Varnex_Shared_Type> C_Varnex_Shared_Type::CreateSubtype(C_Varnex_Job& job,
                                                                          const std::string& suffix) const {
  auto copy = std::make_unique<C_Varnex_Shared_Type>(client_);
  if (guid.empty() || !copy->Load(job, guid, nullptr)) return nullptr;
  // The empty guid makes the save below create a new id; with the old one it would overwrite this
  // type's file.
  copy->guid.clear();
  copy->name += " " + suffix;
  copy->editstatus = 0;
  copy->SetEdited();
  // The image paths are looked up under this type's guid and copied under the copy's new one. That
  // guid exists only after this call, which is why the triggers are given their owner below and
  // not before.
  if (!copy->SaveLocal(job, GetCachedThumbNail(job), GetThumbNailHR(job), GetThumbNailOR(job), 1)) return nullptr;
  // The triggers this type owns become the copy's own, so its zones still find them.
  for (const auto& owned : copy->triggers) {
    owned->trigger_id = NewGuidString();
    owned->trigger_doctype_guid = copy->GetGuid();
  }
  // The first save wrote the triggers with their former ids and owner, so the file has to be
  // written once more. Without triggers nothing has changed since then.
  if (!copy->triggers.empty() && !copy->Save(job)) return nullptr;
  // The status lives in the row only, so it is set when there is a database.
  if (client_.IsQMVConnected() && !copy->db_SetStatus(job, "toconfigure", "")) return nullptr;
  return copy;
}

// Drops unsaved changes by reading the file again. Gives 0 for a type that was never loaded or
// saved, since no job is known then.
int C_Varnex_Shared_Type::Reload() { return job_ && !guid.empty() ? Load(*job_, guid, nullptr) : 0; }

// `key` may be the exact field name or the field's guid. The first match in list order wins, and
// the result still belongs to this type; null when there is none.
C_Varnex_Shared_Type_DataField* C_Varnex_Shared_Type::GetField(const std::string& key) const {
  for (const auto& field : fields)
    if (field->datafield == key || (!field->guid.empty() && varn_compare_ids(field->guid, key))) return field.get();
  return nullptr;
}

// Adds a field for each job field that the type lacks and returns how many were added. With five
// job fields of which three are present it adds two; a second call adds none. Fields that the job
// no longer has are not removed. The additions stay in memory until Save.
int C_Varnex_Shared_Type::CheckFields(int /*flag*/, const std::string& ocr_engine, C_Varnex_Job& job) {
  int added = 0;
  for (const auto& user_field : job.fields) {
    if (GetField(user_field->GetName())) continue;
    C_Varnex_Shared_Type_DataField* field = AddField(user_field->GetName());
    field->guid = NewGuidString();
    if (!ocr_engine.empty()) field->SetOcrEngine(ocr_engine);
    ++added;
  }
  if (added) edited_ = 1;
  return added;
}

// Tells what an id belongs to: 1 a field, 2 a trigger, 0 neither. Objects without an id are passed
// over.
int C_Varnex_Shared_Type::GetObjectType(const std::string& id) const {
  if (id.empty()) return 0;
  for (const auto& field : fields)
    if (!field->guid.empty() && varn_compare_ids(field->guid, id)) return 1;
  for (const auto& trigger : triggers)
    if (!trigger->trigger_id.empty() && varn_compare_ids(trigger->trigger_id, id)) return 2;
  return 0;
}

void C_Varnex_Shared_Type::C_Varnex_Shared_Type_DataField_LoadDefaultValues(C_Varnex_Job& /*job*/,
                                                                            C_Varnex_Shared_Type_DataField* field,
                                                                            const std::string& type_code) {
  if (!field) return;
  // emplace does nothing when the key exists, so settings already made on the field are kept and
  // only gaps are filled.
  auto keep = [field](const char* key, const char* value) { field->properties.emplace(key, value); };
  keep("captureline", "all");
  keep("allowcr", "false");
  switch (std::atoi(type_code.c_str())) {
    case varn_user_field_info::type_date:
      keep("dateformat", "system");
      break;
    // Amounts and numbers share their defaults. Integers have no decimal separator to settle and
    // get "allowspaces" only.
    case varn_user_field_info::type_amount:
    case varn_user_field_info::type_number:
      keep("decimalseparator", "auto");
      keep("negativeformat", "0");
      keep("allowspaces", "false");
      break;
    case varn_user_field_info::type_integer:
      keep("allowspaces", "false");
      break;
    default:
      break;
  }
}

// The list holds pointers, so the returned one stays valid while more fields are added. Neither a
// guid nor `edited_` is set here: Load uses this too and must not mark the type as changed.
C_Varnex_Shared_Type_DataField* C_Varnex_Shared_Type::AddField(const std::string& datafield) {
  fields.push_back(std::make_unique<C_Varnex_Shared_Type_DataField>());
  fields.back()->datafield = datafield;
  return fields.back().get();
}

int C_Varnex_Shared_Type::DeleteObject(const std::string& datafield) {
  for (auto field = fields.begin(); field != fields.end(); ++field)
    if ((*field)->datafield == datafield) {
      // The erase makes the loop's iterator invalid, so the method returns at once. Only the first
      // field of that name goes.
      fields.erase(field);
      edited_ = 1;
      return 1;
    }
  return 0;
}

void C_Varnex_Shared_Type::CleanObjs() {
  fields.clear();
  triggers.clear();
  edited_ = 1;
}

// Takes over the trigger, which must not be null, and returns a pointer that is valid until the
// trigger is removed or the list is reloaded. An id is created only when it has none.
C_Varnex_Shared_OCR_Trigger* C_Varnex_Shared_Type::AddTrigger(std::unique_ptr<C_Varnex_Shared_OCR_Trigger> trigger) {
  if (trigger->trigger_id.empty()) trigger->trigger_id = NewGuidString();
  triggers.push_back(std::move(trigger));
  edited_ = 1;
  return triggers.back().get();
}

// On success the trigger has been freed, so the caller's pointer must not be used afterwards.
int C_Varnex_Shared_Type::removeTrigger(const C_Varnex_Shared_OCR_Trigger* trigger) {
  const int removed = RemoveTriggerFromList(triggers, trigger);
  if (removed) edited_ = 1;
  return removed;
}

// Changes the references that fields hold, not the trigger's own name. For a field linked to
// "A|B", renaming B to C stores "A|C". Returns the number of fields changed, so a name listed
// twice in one field counts once.
int C_Varnex_Shared_Type::RenameReferencedTrigger(const std::string& old_name, const std::string& new_name) {
  int changed = 0;
  for (const auto& field : fields) {
    std::vector<std::string> names = field->LinkedTriggerNames();
    // Whole names are compared, so renaming "Total" leaves a link to "Total2" alone.
    if (std::find(names.begin(), names.end(), old_name) == names.end()) continue;
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : "|") + (name == old_name ? new_name : name);
    field->properties["linkedtriggers"] = list;
    ++changed;
  }
  if (changed) edited_ = 1;
  return changed;
}

int C_Varnex_Shared_Type::db_CanEditType(C_Varnex_Job& /*job*/, const std::string& user_id) {
  return CoreGuard("C_Varnex_Shared_Type::db_CanEditType", [&] {
    // Reads the row first, since another user may have taken the lock after this type was loaded.
    // This only asks; it takes no lock itself.
    ReadRow();
    return editstatus == 0 || varn_compare_ids(id_edituser, user_id) ? 1 : 0;
  });
}

int C_Varnex_Shared_Type::db_CheckIn(C_Varnex_Job& /*job*/, const std::string& user_id) {
  return CoreGuard("C_Varnex_Shared_Type::db_CheckIn", [&] {
    qmk_recordset rs(client_);
    rs.add_param("now", NowLocalTm());
    rs.add_param_id("id", guid);
    rs.add_param_id("user", user_id);
    // The condition on the user lets only the holder release the lock; for another user the
    // statement matches no row and changes nothing.
    rs.execute_or_throw(
        "UPDATE qmv_jobtypes SET editstatus = 0, id_edituser = NULL, edit_holder = NULL, updated = :now "
        "WHERE id_type = :id "
        "AND id_edituser = :user");
    // The row shows whether the release worked: a lock still held by someone else gives 0, while a
    // type that wasn't locked gives 1.
    ReadRow();
    return editstatus == 0 ? 1 : 0;
  });
}

int C_Varnex_Shared_Type::db_SetStatus(C_Varnex_Job& job, const std::string& new_status, const std::string& /*user*/) {
  return CoreGuard("C_Varnex_Shared_Type::db_SetStatus", [&] {
    // The update below changes nothing when the row is missing, so the row is created first.
    EnsureRow(job.GetGuid());
    qmk_recordset rs(client_);
    rs.add_param("status", new_status);
    rs.add_param("now", NowLocalTm());
    rs.add_param_id("id", guid);
    rs.execute_or_throw("UPDATE qmv_jobtypes SET status = :status, updated = :now WHERE id_type = :id");
    // Set after the statement, so a failed update leaves the former status in memory.
    status = new_status;
    return 1;
  });
}

// Gives the status freshly read from the row, or the last one known to this object when there is
// no row.
std::string C_Varnex_Shared_Type::db_GetStatus() {
  CoreGuard("C_Varnex_Shared_Type::db_GetStatus", [&] {
    ReadRow();
    return 1;
  });
  return status;
}

// Counts the documents of this type outside the given batch, so a type used only there counts as
// free. A failed query throws to the caller, because no CoreGuard is around it here.
int C_Varnex_Shared_Type::IsTypeInUse(varn_client& client, const std::string& type_id,
                                      const std::string& open_batch_id) {
  qmk_recordset rs(client);
  rs.add_param_id("id", type_id);
  rs.add_param_id("batch", open_batch_id);
  if (!rs.do_select("SELECT COUNT(*) AS n FROM qmv_doc_status WHERE id_type = :id AND id_batch <> :batch"))
    throw std::runtime_error(rs.last_error());
  return rs.get_val_string("n") != "0" ? 1 : 0;
}

int C_Varnex_Shared_Type::DeleteType(varn_client& client, C_Varnex_Job& job, const std::string& type_id,
                                     const std::string& open_batch_id) {
  return CoreGuard("C_Varnex_Shared_Type::DeleteType", [&] {
    // The id becomes part of a file path below, so it is checked before anything is looked up or
    // deleted.
    std::string id = CheckedTypeId(type_id);
    if (IsTypeInUse(client, id, open_batch_id)) {
      LogCoreError("C_Varnex_Shared_Type::DeleteType", "the document type " + id + " is in use; not deleted");
      return 0;
    }
    // With an error_code, remove doesn't throw, so the rows are deleted even when there was no
    // file.
    std::error_code error;
    std::filesystem::remove(job.GetDocTypesDir() + "/" + id + ".xml", error);
    qmk_recordset rs(client);
    rs.add_param("id", id);
    rs.execute_or_throw("DELETE FROM qmv_jobtypes WHERE id_type = :id");
    rs.add_param("id", id);
    rs.execute_or_throw("DELETE FROM varnsys_masterkey_types WHERE IDTYPE = :id");
    // The links of the type were just deleted from the table, so the job's map is read again to
    // drop them too.
    job.ReadMasterKeyLinks();
    return 1;
  });
}

bool C_Varnex_Shared_Type::is_group_visible_in_doc_type(varn_client& client, const std::string& type_id,
                                                        const std::string& path) {
  int visible = CoreGuard("C_Varnex_Shared_Type::is_group_visible_in_doc_type", [&] {
    qmk_recordset rs(client);
    rs.add_param_id("id", type_id);
    rs.add_param("path", path);
    if (!rs.do_select("SELECT visible FROM qmv_doctype_groups WHERE id_type = :id AND group_path = :path"))
      throw std::runtime_error(rs.last_error());
    // Groups are visible by default: no row means visible, and only a stored "0" hides the group.
    return rs.is_eof() || rs.get_val_string("visible") != "0" ? 1 : 0;
  });
  return visible != 0;
}

int C_Varnex_Shared_Type::set_group_visible_in_doc_type(varn_client& client, const std::string& type_id,
                                                        const std::string& path, bool visible) {
  return CoreGuard("C_Varnex_Shared_Type::set_group_visible_in_doc_type", [&] {
    qmk_recordset rs(client);
    rs.add_param_id("id_type", type_id);
    rs.add_param("group_path", path);
    rs.add_param("visible", visible ? 1 : 0);
    // Type and path form the key, so setting a group again changes its one row instead of adding
    // another.
    rs.execute_or_throw(client.db().dialect().Upsert("qmv_doctype_groups", {"id_type", "group_path"}, {"visible"}));
    return 1;
  });
}

// This and the next two methods differ only in the activity name they pass to LogRecipients.
int C_Varnex_Shared_Type::OnCommented_DocumentType_Recipients(C_Varnex_Batch* /*batch*/, varn_item* /*document*/,
                                                              C_Varnex_Job* job, const std::string& user,
                                                              const std::string& /*text*/) {
  return LogRecipients("DocumentTypeCommented", job, user);
}

int C_Varnex_Shared_Type::OnDocumentType_ToReview_Recipients(C_Varnex_Batch*, varn_item*, C_Varnex_Job* job,
                                                             const std::string& user) {
  return LogRecipients("DocumentTypeToReview", job, user);
}

int C_Varnex_Shared_Type::OnDocumentType_Configured_Recipients(C_Varnex_Batch*, varn_item*, C_Varnex_Job* job,
                                                               const std::string& user) {
  return LogRecipients("DocumentTypeConfigured", job, user);
}

// The current user is logged as the one acting, while `user` goes into the text. Job "Post", type
// "Order" and user "U1" give "Post/Order/user:U1"; without a job the text starts at the type name.
int C_Varnex_Shared_Type::LogRecipients(const char* activity, C_Varnex_Job* job, const std::string& user) {
  std::string where = job ? job->Name + "/" : "";
  return qmv_user::log_user_activity(client_, client_.current_user_id(), activity, where + name + "/user:" + user, 1,
                                     guid, "document_type", 0);
}
