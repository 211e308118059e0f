#pragma once
// One database link of a job as the database-link form uses it for a document: the link's
// index fields by role, the role of each column, the batch's entity key, the conditions that
// select the link's records and the key text that names them. No database is touched here.

#include <core/db/OutsideDb.h>
#include <core/job/C_Varnex_Job.h>

#include <optional>
#include <string>
#include <vector>

class varn_item;
class varn_user_field_info;

// The roles of index fields in a link, and what each allows.
struct qmv_xdblink_roles {
  // "UpdateKey", "LookupKey", "LookupKey/Map", "LookupKey/MapUpdate": the value selects records.
  static bool IsKey(const std::string& role);
  // "UpdateKey", "LookupKey", "LookupKey/Map": the column's editor is disabled and a modify
  // does not write it.
  static bool IsLocked(const std::string& role);
  // The key roles and "MapField": the value goes into an added record.
  static bool IsInserted(const std::string& role);
};

// A condition of a lookup, modify or delete: the column equals the value; `never` marks the
// entity condition that no row can meet (an entity id that is not a whole number against an
// integer column); `entity` the batch's entity, which alone selects no record.
struct qmv_xdblink_condition {
  std::string column;
  OutsideValue value;
  bool never = false;
  bool entity = false;
};

class qmv_xdblink {
 public:
  // The first link of the job named `name` from position `from` on; nullopt when none is left.
  static std::optional<qmv_xdblink> Find(const C_Varnex_Job& job, const std::string& name, size_t from = 0);

  qmv_xdblink(const C_Varnex_Job& job, size_t index);

  const C_Varnex_Job::DbLink& link() const { return *link_; }
  size_t index() const { return index_; }
  // The index fields whose role in this link passes `wanted`, in the job's order.
  std::vector<const varn_user_field_info*> FieldsWhere(bool (*wanted)(const std::string&)) const;
  const std::vector<const varn_user_field_info*>& key_fields() const { return key_fields_; }
  // The field's (role, column) pair for this link, or null when it takes no part.
  const std::pair<std::string, std::string>* PairOf(const varn_user_field_info& field) const;
  // The role of a column: that of the index field whose pair names it, else that of an extra
  // field naming it (the form's view: an extra field wins), "" for none.
  std::string RoleOfColumn(const std::string& column, bool extra_first) const;
  // The entity column when the link has the "batch_entity" extra field as "LookupKey"; "".
  const std::string& entity_column() const { return entity_column_; }

  // The conditions of the document's key fields with a value, in order (text values), and
  // their part of the key text ("NIF=B1"); the entity's condition is added by the caller.
  std::vector<qmv_xdblink_condition> KeyConditions(const varn_item& document, std::vector<std::string>& key_text) const;
  // Every key field as "name=value", values as read (empty ones included), joined by " AND ".
  std::string AllKeysText(const varn_item& document) const;

 private:
  const C_Varnex_Job* job_;
  const C_Varnex_Job::DbLink* link_;
  size_t index_;
  std::vector<const varn_user_field_info*> key_fields_;
  std::string entity_column_;
};

// The key text: the parts joined by " AND ".
std::string qmv_xdblink_key_text(const std::vector<std::string>& parts);
// The entity's part of the key text: "Entity =" followed by the id.
std::string qmv_xdblink_entity_text(const std::string& entity_id);
// The entity's value typed after its column's ADO type: integer (3) and numeric (131) columns
// take a whole number (nullopt when the id is not one: no row can match), any other type text.
std::optional<OutsideValue> qmv_xdblink_entity_value(int column_type, const std::string& entity_id);
