/*
 * Checks how the pattern manager keeps entities and the links between entities and users. Changes
 * go through the manager, then plain SQL reads the tables, so the tests see what was stored and
 * not just what a call returned. The calls answer 1 or 0, and GetLastError gives the reason.
 * Refused changes must leave the stored rows as they were.
 */
#include "CoreTestDatabase.h"

#include <core/client/varn_client.h>
#include <core/client/varn_patterns_man.h>
#include <core/db/DbConnection.h>
#include <core/db/qmk_recordset.h>
#include <core/users/qmv_user.h>

#include <thread>

namespace {

class PatternsManTest : public EngineTest {
 protected:
  // Returns the id given to the new user, which the link tests need; the name alone would not do.
  std::string NewUser(const std::string& name) {
    qmv_user user(*client_);
    EXPECT_TRUE(user.create_user(name, name + "@example.org", name, name + "-pass-1", "operator", 1));
    return user.id();
  }

  // The rows of a query with one text parameter, one text per row of its first column.
  std::vector<std::string> Column(const std::string& sql, const std::string& value = "") {
    // The parameter v is bound only when value is not empty, so a query that contains :v needs a
    // non-empty value.
    qmk_recordset rs(*client_);
    if (!value.empty()) rs.add_param("v", value);
    EXPECT_TRUE(rs.do_select(sql)) << rs.last_error();
    std::vector<std::string> rows;
    for (; !rs.is_eof(); rs.move_next()) rows.push_back(rs.get_val_string(rs.field_name(0)));
    return rows;
  }

  // Ordered by id, so expected sets have to be sorted before they are compared.
  std::vector<std::string> UsersOf(const std::string& entity) {
    return Column("SELECT user_id FROM qmv_entities_users WHERE entity_id = :v ORDER BY user_id", entity);
  }
};

TEST_P(PatternsManTest, TheEntitiesAreListedInNameOrderAndTheirPresenceIsReported) {
  varn_patterns_man& patterns = client_->patterns_man();
  ASSERT_TRUE(patterns.CheckConnection(0));
  // Filled beforehand to show that the call replaces what the vectors contain and does not append
  // to it.
  std::vector<std::string> ids{"stale"}, names{"stale"};
  ASSERT_TRUE(patterns.entities_getList(ids, names));
  EXPECT_TRUE(ids.empty());
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(patterns.entities_AreThereEntities(), 0);

  // Inserted by SQL because entities_add refuses a blank name, while a row with a NULL name must
  // still be listed.
  client_->db().Execute(
      "INSERT INTO varnsys_entities (id, name, description) VALUES ('B2', 'Sur', ''), ('A1', 'Norte', ''), "
      "('C3', NULL, '')");
  ASSERT_TRUE(patterns.entities_getList(ids, names));
  // The nameless entity comes first with an empty name. Engines differ in where they sort NULL by
  // default, so this order is worth pinning down on each.
  EXPECT_EQ(ids, (std::vector<std::string>{"C3", "A1", "B2"}));
  EXPECT_EQ(names, (std::vector<std::string>{"", "Norte", "Sur"}));
  EXPECT_EQ(patterns.entities_AreThereEntities(), 1);
  EXPECT_TRUE(patterns.GetLastError().empty());
}

// A 0 from entities_AreThereEntities also means that there are none, so only the error text tells
// a failed query from an empty table.
TEST_P(PatternsManTest, AFailedQueryReturnsZeroWithItsReason) {
  client_->db().Execute("DROP TABLE qmv_entities_users");
  client_->db().Execute("DROP TABLE varnsys_entities");
  std::vector<std::string> ids, names;
  EXPECT_EQ(client_->patterns_man().entities_getList(ids, names), 0);
  EXPECT_EQ(client_->patterns_man().entities_AreThereEntities(), 0);
  EXPECT_FALSE(client_->patterns_man().GetLastError().empty());
}

TEST_P(PatternsManTest, EntitiesAreAddedReadAndRefusedWithAReason) {
  varn_patterns_man& patterns = client_->patterns_man();
  ASSERT_TRUE(patterns.entities_add("A1", "Norte", "Oficinas del norte"));
  // The id in the struct is the search key; the call fills in the name and the description.
  varn_entity entity{"A1", "", ""};
  ASSERT_TRUE(patterns.entities_getEntity(entity));
  EXPECT_EQ(entity.name, "Norte");
  EXPECT_EQ(entity.description, "Oficinas del norte");
  struct Case {
    std::string id, name;
  };
  // A taken id, a blank id, a blank name and both empty. Spaces and tabs count as blank.
  for (const Case& refused : {Case{"A1", "Otra"}, Case{"  ", "Nombre"}, Case{"B2", " \t"}, Case{"", ""}}) {
    EXPECT_EQ(patterns.entities_add(refused.id, refused.name, ""), 0) << refused.id;
    EXPECT_FALSE(patterns.GetLastError().empty()) << refused.id;
  }
  varn_entity missing{"ZZ", "", ""};
  EXPECT_EQ(patterns.entities_getEntity(missing), 0);
  // The refused calls left no row behind.
  EXPECT_EQ(Column("SELECT id FROM varnsys_entities"), (std::vector<std::string>{"A1"}));
}

// The id of an entity is also stored in its user links and in its batches, so a rename has to
// carry all three along. Otherwise users and batches would point to an id that no longer exists.
TEST_P(PatternsManTest, ARenamedEntityTakesItsLinksAndBatchesAlongInOneStep) {
  varn_patterns_man& patterns = client_->patterns_man();
  const std::string ana = NewUser("ana");
  ASSERT_TRUE(patterns.entities_add("A1", "Norte", ""));
  ASSERT_TRUE(patterns.entities_add("B2", "Sur", ""));
  ASSERT_TRUE(patterns.entities_linkUsers("A1", {ana}));
  // One batch for each entity, so the rename can be seen to move b1 and leave b2 alone.
  client_->db().Execute(
      "INSERT INTO qmv_batches_status (id_batch, id_job, batch_name, status, entity_id) VALUES "
      "('b1', 'j1', 'L1', 'created', 'A1'), ('b2', 'j1', 'L2', 'created', 'B2')");
  // Refused before anything moves: the checks below still find A1's user and batch to carry over
  // to N1.
  EXPECT_EQ(patterns.entities_update("A1", "B2", "Norte", ""), 0);  // the new id is taken
  ASSERT_TRUE(patterns.entities_update("A1", "N1", "Norte nuevo", "renombrada"));
  EXPECT_EQ(Column("SELECT id FROM varnsys_entities ORDER BY id"), (std::vector<std::string>{"B2", "N1"}));
  EXPECT_EQ(UsersOf("N1"), (std::vector<std::string>{ana}));
  EXPECT_TRUE(UsersOf("A1").empty());
  EXPECT_EQ(Column("SELECT entity_id FROM qmv_batches_status ORDER BY id_batch"),
            (std::vector<std::string>{"N1", "B2"}));
  EXPECT_EQ(patterns.entities_update("A1", "A1", "Norte", ""), 0);  // gone

  // An entity that batches belong to stays; one without them goes with its links.
  EXPECT_EQ(patterns.entities_Delete("B2"), 0);
  EXPECT_FALSE(patterns.GetLastError().empty());
  // b1 was the one batch of N1; with it gone the entity can be deleted.
  client_->db().Execute("DELETE FROM qmv_batches_status WHERE id_batch = 'b1'");
  ASSERT_TRUE(patterns.entities_Delete("N1"));
  EXPECT_TRUE(UsersOf("N1").empty());
  EXPECT_EQ(Column("SELECT id FROM varnsys_entities"), (std::vector<std::string>{"B2"}));
}

// Linking replaces the whole set, whichever side it is called from, and one bad id refuses the
// whole call.
TEST_P(PatternsManTest, LinksAreTheExactSetGivenAndRefuseUnknownIdsAndTheSystemAccount) {
  varn_patterns_man& patterns = client_->patterns_man();
  const std::string ana = NewUser("ana"), luis = NewUser("luis"), eva = NewUser("eva");
  ASSERT_TRUE(patterns.entities_add("A1", "Norte", ""));
  ASSERT_TRUE(patterns.entities_add("B2", "Sur", ""));
  // A repeated id is accepted and counts once.
  ASSERT_TRUE(patterns.entities_linkUsers("A1", {ana, luis, ana}));
  // An id in braces is the same as the bare one. ana is not in this set, so her link goes.
  ASSERT_TRUE(patterns.entities_linkUsers("A1", {"{" + eva + "}", luis}));
  std::vector<std::string> expected{eva, luis};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(UsersOf("A1"), expected);
  // ana is a valid user, yet she must not be linked when the other id is refused.
  for (const std::string& refused : {std::string(qmv_user::kSystemUserId), std::string("no-such-user")}) {
    EXPECT_EQ(patterns.entities_linkUsers("A1", {ana, refused}), 0) << refused;
    EXPECT_EQ(UsersOf("A1"), expected) << refused;
  }
  EXPECT_EQ(patterns.entities_linkUsers("ZZ", {ana}), 0);

  // From the user's side: luis loses A1 and keeps only B2, so A1 is left with eva, as the last
  // check shows.
  ASSERT_TRUE(patterns.users_linkEntities(luis, {"B2"}));
  EXPECT_EQ(Column("SELECT entity_id FROM qmv_entities_users WHERE user_id = :v", luis),
            (std::vector<std::string>{"B2"}));
  EXPECT_EQ(patterns.users_linkEntities(luis, {"B2", "ZZ"}), 0);
  EXPECT_EQ(patterns.users_linkEntities(qmv_user::kSystemUserId, {"B2"}), 0);
  EXPECT_EQ(UsersOf("A1"), (std::vector<std::string>{eva}));
}

// Two administrators saving the users of one entity at once: the links are one of the two
// sets, never a mix of both.
TEST_P(PatternsManTest, TwoSavesAtOnceLeaveOneOfTheirSets) {
  // The sets are u0 to u4 and u5's group u3 to u7. They overlap in u3 and u4 and differ elsewhere,
  // so a mixture equals neither of them.
  std::vector<std::string> users;
  for (int i = 0; i < 8; ++i) users.push_back(NewUser("u" + std::to_string(i)));
  ASSERT_TRUE(client_->patterns_man().entities_add("A1", "Norte", ""));
  std::vector<std::string> first(users.begin(), users.begin() + 5), second(users.begin() + 3, users.end());
  std::sort(first.begin(), first.end());
  std::sort(second.begin(), second.end());
  // How the threads interleave varies, so the race is run ten times on the same entity.
  for (int round = 0; round < 10; ++round) {
    // Each thread works with a client of its own.
    auto one = NewClient(false), two = NewClient(false);
    int results[2] = {0, 0};
    std::thread a([&] { results[0] = one->patterns_man().entities_linkUsers("A1", first); });
    std::thread b([&] { results[1] = two->patterns_man().entities_linkUsers("A1", second); });
    a.join();
    b.join();
    // Neither save may fail because of the other; the later one simply replaces the earlier set.
    EXPECT_EQ(results[0], 1);
    EXPECT_EQ(results[1], 1);
    const std::vector<std::string> linked = UsersOf("A1");
    EXPECT_TRUE(linked == first || linked == second) << "round " << round;
  }
}

}  // namespace

// Runs the suite once per database engine.
CORE_INSTANTIATE_ENGINES(PatternsManTest);
