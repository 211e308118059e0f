#pragma once
// The client's pattern manager: the stores of value patterns (Zaredor-Udus, in named pattern
// tables) and the entities (customers) a batch can belong to. It queries on its client's database connection, which the
// panels' own queries also use once CheckConnection has said it can be used. A call that fails or is refused returns 0
// and leaves its reason, translated, in GetLastError().

#include "../db/DbLease.h"
#include "varn_label_pattern.h"

#include <string>
#include <vector>

class varn_client;

// One entity of `varnsys_entities`.
struct varn_entity {
  std::string id;
  std::string name;
  std::string description;
};

class varn_patterns_man {
 public:
  explicit varn_patterns_man(varn_client& client);

  // Nonzero when the connection can be used. The flag is kept for callers.
  int CheckConnection(int flag);
  // A lease on the connection of the manager's queries (the client's); throws DbError when
  // there is none. Hold it while a statement or its rows are in use.
  DbLease connection();
  // The reason of the last call that failed; empty after one that did not.
  const std::string& GetLastError() const { return last_error_; }

  // Every entity of `varnsys_entities` in name order: identifiers and names side by side.
  // Nonzero on success (also when there is none).
  int entities_getList(std::vector<std::string>& ids, std::vector<std::string>& names);
  // Nonzero when at least one entity exists.
  int entities_AreThereEntities();
  // Fills the name and description of the entity whose id it holds.
  int entities_getEntity(varn_entity& entity);
  // A new entity: refused for an id that exists, and for an id or a name of blanks only.
  int entities_add(const std::string& id, const std::string& name, const std::string& description);
  // Changes the entity `previous_id`; a new id renames it together with its user links and
  // the batches that belong to it, in one transaction (refused when the new id exists).
  int entities_update(const std::string& previous_id, const std::string& id, const std::string& name,
                      const std::string& description);
  // Deletes the entity and its user links; refused while batches belong to it.
  int entities_Delete(const std::string& id);
  // Afterwards the users of the entity are exactly `user_ids` (the system account and ids
  // that do not exist are refused, and then nothing changes).
  int entities_linkUsers(const std::string& entity_id, const std::vector<std::string>& user_ids);
  // The same from a user's side: its entities are exactly `entity_ids`.
  int users_linkEntities(const std::string& user_id, const std::vector<std::string>& entity_ids);

  // ---- Pattern tables and their Zaredor-Udus (varnsys_pattern_lists, varnsys_patterns) ----
  // Loads the pattern of id `id` (or, for id -1, of GUID `guid`) into `record`; 1 when found.
  // A record that did not load keeps an empty id.
  int get_varn_label_pattern(int id, const std::string& guid, varn_label_pattern& record);
  // Writes the record's pattern text, value, flag, regular expression, fuzzy level (in its
  // options), entity and user values to the pattern `id` of `table`; its scope and alone
  // flag stay. 1 on success.
  int update_varn_label_pattern(const std::string& table, int id, const std::string& unused,
                                const varn_label_pattern& record);
  // A new pattern (`id` -1) in the table named `table` (or, when `list_id` is above 0, in
  // the table of that id). The options text gives the fuzzy level and the alone flag. The
  // new pattern's id; 0 when the table holds one with the same text, value, scope and
  // entity; -1 on error (the reason in GetLastError()).
  int add_pattern(int id, int list_id, const std::string& table, const std::string& pattern, const std::string& alias,
                  const std::string& value, const std::string& options, const std::string& flag,
                  const std::string& regexp, const std::string& description, const std::string& type_id,
                  const std::string& source_document, const std::string& entity, const std::string& masterkey,
                  const std::string& source_page, const std::string& text_rect, const std::string& data_rect,
                  const std::string& language, const std::string& user_value1, const std::string& user_value2,
                  const std::string& user_value3, int key_type, int priority, int hits, int misses, double score_min,
                  double weight, int locked);
  // Imports one value into the pattern table named by a field's pattern-list setting, as a
  // pattern whose text and value are the value (nothing when either is empty or the table
  // already holds it). Nonzero when the table holds the value afterwards.
  int import_single_item(const std::string& pattern_list, const std::string& value);
  // Above 0 when a table of that name exists, 0 when not, below 0 on error.
  int exist_pattern_List(const std::string& name);
  // Creates the table; nonzero on success (refused for a blank or existing name).
  int add_pattern_list(const std::string& name);
  // The patterns of `table` in id order: with a type id those of that type, with a master-key
  // value those of that key, with neither all of them; with an entity those without entity
  // or of that entity. Nonzero on success; 0 (and an empty list) for an unknown table.
  int fill_pattern_list(const std::string& table, varn_patterns_list& list, const std::string& type_id,
                        const std::string& masterkey, const std::string& entity, const std::string& unused1,
                        int unused2, const std::string& unused3, const std::string& unused4, const std::string& unused5,
                        const std::string& unused6, const std::string& unused7);
  // Nonzero when the pattern existed and is gone.
  int delete_pattern(int id);
  // Switches the pattern off ("0") or on ("1"); nonzero when the pattern exists.
  int activate_pattern(int id, const std::string& active);
  int activate_pattern_guid(const std::string& guid, const std::string& active);
  // The id of the table of that name; 0 when there is none (or on error).
  long long get_pattern_List_ID(const std::string& name);
  // The names of all tables in name order.
  std::vector<std::string> get_patterns_list(int flag);

  // The patterns ignored on the document type bound as ":TYPEID", with their table's id and
  // name (ID_LIST, LIST_NAME: NULL once the pattern is gone) and PATTGUID, TYPEID; the side
  // panel runs it on this manager's connection.
  static constexpr const char* kIgnoredKeysQuery =
      "SELECT varnsys_pattern_lists.ID AS ID_LIST, varnsys_pattern_lists.NAME AS LIST_NAME, "
      "varnsys_pattignoreontype_ln.* FROM varnsys_pattern_lists INNER JOIN varnsys_patterns ON "
      "varnsys_pattern_lists.ID = varnsys_patterns.ID_PATT_LIST RIGHT OUTER JOIN varnsys_pattignoreontype_ln ON "
      "varnsys_patterns.PATTGUID = varnsys_pattignoreontype_ln.PATTGUID WHERE varnsys_pattignoreontype_ln.TYPEID = "
      ":TYPEID ORDER BY varnsys_pattignoreontype_ln.PATTGUID";

 private:
  // Sets the translated reason and returns 0.
  int Refuse(const char* reason);
  bool EntityExists(const std::string& id);
  // A user that may be linked: stored and not the system account.
  bool LinkableUser(const std::string& id);
  void LockEntities(bool with_accounts);

  varn_client& client_;
  std::string last_error_;
};
