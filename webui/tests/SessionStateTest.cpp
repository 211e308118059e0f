#include <webui/Outbox.h>
#include <webui/Session.h>
#include <webui/SessionRegistry.h>

#include <gtest/gtest.h>

namespace webui {
namespace {

TEST(OutboxTest, KeepsBatchesUntilAcknowledgedAndResendsThem) {
  Outbox outbox;
  EXPECT_EQ(outbox.seal("[]", "<p id=\"a\"></p>", false), 1u);
  EXPECT_EQ(outbox.seal("[[\"focus\",\"w1\"]]", "", false), 2u);
  // Reply 1 was lost: the next request still acknowledges 0 and gets both.
  EXPECT_TRUE(outbox.acknowledge(0));
  EXPECT_EQ(outbox.after(0),
            "<template id=\"webui-batch\" data-seq=\"1\">[]</template><p id=\"a\"></p>"
            "<template id=\"webui-batch\" data-seq=\"2\">[[&quot;focus&quot;,&quot;w1&quot;]]</template>");
  EXPECT_TRUE(outbox.acknowledge(2));
  EXPECT_EQ(outbox.after(2), "");
  for (std::size_t i = 0; i < Outbox::kMaxBatches + 1; ++i) outbox.seal("[]", "", false);
  // Batch 3 is no longer kept: a browser at 2 needs a reset.
  EXPECT_FALSE(outbox.acknowledge(2));
  EXPECT_FALSE(outbox.acknowledge(1000));
  outbox.seal("[]", "<div id=\"webui-root\"></div>", true);
  EXPECT_NE(outbox.after(2).find("data-reset=\"1\""), std::string::npos);
}

TEST(SessionRegistryTest, ExpiresByDeadlineInOrderAndTouchMovesTheDeadline) {
  using Clock = SessionRegistry::Clock;
  SessionRegistry registry;
  Clock::time_point start = Clock::now();
  auto first = std::make_shared<Session>("key");
  auto second = std::make_shared<Session>("key");
  auto third = std::make_shared<Session>("key");
  registry.insert(first, start + std::chrono::seconds(20));
  registry.insert(second, start + std::chrono::seconds(10));
  registry.insert(third, start + std::chrono::seconds(30));
  EXPECT_EQ(registry.nextDeadline(), start + std::chrono::seconds(10));

  EXPECT_TRUE(registry.touch(second->pageId(), start + std::chrono::seconds(600)));
  EXPECT_TRUE(registry.takeExpired(start + std::chrono::seconds(5)).empty());
  auto expired = registry.takeExpired(start + std::chrono::seconds(30));
  ASSERT_EQ(expired.size(), 2u);
  EXPECT_EQ(expired[0], first);
  EXPECT_EQ(expired[1], third);
  // Expired sessions stay findable until their teardown erases them.
  EXPECT_EQ(registry.find(first->pageId()), first);
  EXPECT_FALSE(registry.touch(first->pageId(), start + std::chrono::seconds(900)));
  registry.erase(first->pageId());
  EXPECT_EQ(registry.find(first->pageId()), nullptr);
  EXPECT_EQ(registry.size(), 2u);
  EXPECT_EQ(registry.nextDeadline(), start + std::chrono::seconds(600));
}

TEST(SessionTest, IdentityRotatesAndTheOldTokenIsRefused) {
  Session session("browserkey00000000000000000");
  std::string oldToken = session.token();
  EXPECT_TRUE(session.tokenMatches(oldToken));
  auto [key, token] = session.rotateIdentity();
  EXPECT_FALSE(session.tokenMatches(oldToken));
  EXPECT_FALSE(session.ownedBy("browserkey00000000000000000"));
  EXPECT_TRUE(session.ownedBy(key));
  EXPECT_TRUE(session.tokenMatches(token));
}

}  // namespace
}  // namespace webui
