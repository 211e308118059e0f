#pragma once
// The settings of one database link as the panel component gives them to the database-link
// form: what the user may do with the link's record and how single columns show. Plain data,
// shared by the form and the component's library.

#include <memory>
#include <string>
#include <vector>

// The settings of one column of a link's table; a column without settings takes these defaults.
class CdbLinkFieldConf {
 public:
  virtual ~CdbLinkFieldConf() = default;

  std::string column;         // matched exactly against the column's name
  std::string extra_text;     // kept, not read by the form
  std::string list_name;      // not empty: the editor is a drop-down of that value list
  std::string default_value;  // the core's variable syntax: fills the column of an added record
  int editable = 1;           // 0: the editor is disabled
  int hidden = 0;             // nonzero: the row is hidden
  int required = 0;           // nonzero: no modify while the editor is empty
  int extra_flag1 = 0;
  int extra_flag2 = 0;
};

class CdbLookupConfig {
 public:
  CdbLookupConfig() = default;
  CdbLookupConfig(const CdbLookupConfig& other) { *this = other; }
  CdbLookupConfig& operator=(const CdbLookupConfig& other) {
    allow_delete = other.allow_delete;
    allow_update = other.allow_update;
    allow_add = other.allow_add;
    fields.clear();
    for (const auto& field : other.fields) fields.push_back(std::make_unique<CdbLinkFieldConf>(*field));
    return *this;
  }
  virtual ~CdbLookupConfig() = default;

  // The settings of the column, or null.
  const CdbLinkFieldConf* FindField(const std::string& name) const {
    for (const auto& field : fields)
      if (field->column == name) return field.get();
    return nullptr;
  }

  int allow_delete = 1;  // nonzero: "Borrar" is enabled while a record shows
  int allow_update = 1;  // nonzero: "Modificar" is enabled while a record shows
  int allow_add = 1;     // nonzero: a record may be added when none matches
  std::vector<std::unique_ptr<CdbLinkFieldConf>> fields;
};
