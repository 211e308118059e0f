#include "CoreTestDatabase.h"

#include <core/client/varn_patterns_man.h>
#include <core/db/DbConnection.h>

namespace {

class PatternsManTest : public EngineTest {};

TEST_P(PatternsManTest, TheEntitiesAreListedInNameOrderAndTheirPresenceIsReported) {
  varn_patterns_man& patterns = client_->patterns_man();
  ASSERT_TRUE(patterns.CheckConnection(0));
  std::vector<std::string> ids{"stale"}, names{"stale"};
  ASSERT_TRUE(patterns.entities_getList(ids, names));
  EXPECT_TRUE(ids.empty());
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(patterns.entities_AreThereEntities(), 0);

  client_->db().Execute(
      "INSERT INTO varnsys_entities (id, name, description) VALUES ('B2', 'Sur', ''), ('A1', 'Norte', ''), "
      "('C3', NULL, '')");
  ASSERT_TRUE(patterns.entities_getList(ids, names));
  EXPECT_EQ(ids, (std::vector<std::string>{"C3", "A1", "B2"}));
  EXPECT_EQ(names, (std::vector<std::string>{"", "Norte", "Sur"}));
  EXPECT_EQ(patterns.entities_AreThereEntities(), 1);
  EXPECT_TRUE(patterns.GetLastError().empty());
}

TEST_P(PatternsManTest, AFailedQueryReturnsZeroWithItsReason) {
  client_->db().Execute("DROP TABLE qmv_entities_users");
  client_->db().Execute("DROP TABLE varnsys_entities");
  std::vector<std::string> ids, names;
  EXPECT_EQ(client_->patterns_man().entities_getList(ids, names), 0);
  EXPECT_EQ(client_->patterns_man().entities_AreThereEntities(), 0);
  EXPECT_FALSE(client_->patterns_man().GetLastError().empty());
}

}  // namespace

CORE_INSTANTIATE_ENGINES(PatternsManTest);
