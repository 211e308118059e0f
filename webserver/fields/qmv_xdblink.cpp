/*
 * Interprets one database link of a job: which index fields take part, in which role and for which
 * column. The constructor works out the key fields and the entity column once, and the lookups and
 * key texts then use them. A link points into the job it was made from, so the job must outlive it
 * and its list of links must not change meanwhile.
 */
#include "qmv_xdblink.h"

#include <core/batch/varn_item.h>
#include <core/job/varn_user_field_info.h>

#include <charconv>

namespace {

constexpr const char* kEntityField = "batch_entity";

}  // namespace

bool qmv_xdblink_roles::IsKey(const std::string& role) {
  return role == "UpdateKey" || role == "LookupKey" || role == "LookupKey/Map" || role == "LookupKey/MapUpdate";
}

bool qmv_xdblink_roles::IsLocked(const std::string& role) {
  // "LookupKey/MapUpdate" is left out on purpose of the rule: it selects the record as a key, yet
  // its column can still be edited.
  return role == "UpdateKey" || role == "LookupKey" || role == "LookupKey/Map";
}

bool qmv_xdblink_roles::IsInserted(const std::string& role) { return IsKey(role) || role == "MapField"; }

// To go on to the next link of the same name, pass the found link's index plus one.
std::optional<qmv_xdblink> qmv_xdblink::Find(const C_Varnex_Job& job, const std::string& name, size_t from) {
  for (size_t i = from; i < job.db_links.size(); ++i)
    if (job.db_links[i].name == name) return qmv_xdblink(job, i);
  return std::nullopt;
}

qmv_xdblink::qmv_xdblink(const C_Varnex_Job& job, size_t index)
    : job_(&job), link_(&job.db_links[index]), index_(index) {
  key_fields_ = FieldsWhere(&qmv_xdblink_roles::IsKey);
  for (const C_Varnex_Job::DbLinkField& extra : link_->extra_fields)
    if (extra.name == kEntityField && extra.role == "LookupKey" && !extra.column.empty()) {
      entity_column_ = extra.column;
      break;
    }
}

std::vector<const varn_user_field_info*> qmv_xdblink::FieldsWhere(bool (*wanted)(const std::string&)) const {
  std::vector<const varn_user_field_info*> fields;
  for (int i = 0; i < job_->GetUserFieldCount(); ++i) {
    const varn_user_field_info* field = job_->GetUserField(i);
    const auto* pair = field ? PairOf(*field) : nullptr;
    if (pair && wanted(pair->first)) fields.push_back(field);
  }
  return fields;
}

const std::pair<std::string, std::string>* qmv_xdblink::PairOf(const varn_user_field_info& field) const {
  // A field's roles are held in the order of the job's links, so the link's index picks the pair.
  // A shorter list means the field has no part in this link.
  return index_ < field.dblink_roles.size() ? &field.dblink_roles[index_] : nullptr;
}

std::string qmv_xdblink::RoleOfColumn(const std::string& column, bool extra_first) const {
  std::string from_field;
  bool found_field = false;
  for (int i = 0; i < job_->GetUserFieldCount() && !found_field; ++i) {
    const varn_user_field_info* field = job_->GetUserField(i);
    const auto* pair = field ? PairOf(*field) : nullptr;
    if (pair && pair->second == column) from_field = pair->first, found_field = true;
  }
  // If a field gives the column "MapField" and an extra field gives it "UpdateKey", the answer is
  // "MapField", or "UpdateKey" with extra_first.
  if (found_field && !extra_first) return from_field;
  for (const C_Varnex_Job::DbLinkField& extra : link_->extra_fields)
    if (extra.column == column) return extra.role;
  return from_field;
}

std::vector<qmv_xdblink_condition> qmv_xdblink::KeyConditions(const varn_item& document,
                                                              std::vector<std::string>& key_text) const {
  std::vector<qmv_xdblink_condition> conditions;
  for (const varn_user_field_info* field : key_fields_) {
    const std::string value = document.get_FieldValue(field->GetName(), "");
    // An empty key adds neither a condition nor a text part, so the two lists stay in step.
    if (value.empty()) continue;
    key_text.push_back(field->GetName() + "=" + value);
    conditions.push_back({PairOf(*field)->second, OutsideValue::Text(value)});
  }
  return conditions;
}

std::string qmv_xdblink::AllKeysText(const varn_item& document) const {
  std::vector<std::string> parts;
  for (const varn_user_field_info* field : key_fields_)
    parts.push_back(field->GetName() + "=" + document.get_FieldValue(field->GetName(), ""));
  return qmv_xdblink_key_text(parts);
}

std::string qmv_xdblink_key_text(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : " AND ") + part;
  return text;
}

std::string qmv_xdblink_entity_text(const std::string& entity_id) { return "Entity =" + entity_id; }

std::optional<OutsideValue> qmv_xdblink_entity_value(int column_type, const std::string& entity_id) {
  if (column_type != 3 && column_type != 131) return OutsideValue::Text(entity_id);
  int number = 0;
  const char* end = entity_id.data() + entity_id.size();
  // The whole id must be a number within the range of int: "12" gives 12, while "12a" stops early
  // and "99999999999" overflows, and both give nullopt.
  auto [stop, error] = std::from_chars(entity_id.data(), end, number);
  if (entity_id.empty() || error != std::errc() || stop != end) return std::nullopt;
  return OutsideValue::Integer(number);
}
