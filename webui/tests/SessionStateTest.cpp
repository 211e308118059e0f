/*
 * Exercises the state kept for a browser page: the batches it has yet to acknowledge, its place in
 * the admission counts, its deadline, its identity and the life of its application. Outbox,
 * AdmissionControl and SessionRegistry are driven directly, with time points passed in, so no test
 * has to sleep until a deadline. The last test posts work to a real session and uses promises to
 * wait for its teardown.
 */
#include <webui/WApplication.h>
#include <webui/web/AdmissionControl.h>
#include <webui/web/Outbox.h>
#include <webui/web/Session.h>
#include <webui/web/SessionRegistry.h>
#include <webui/web/Strand.h>

#include <future>

#include <gtest/gtest.h>

namespace webui {
namespace {

// Batches are numbered from 1 as they are sealed. acknowledge(n) tells whether a browser that has
// seen batch n can be continued from there, and after(n) joins the batches that follow it.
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
  // Seals batches 3 to kMaxBatches + 3, one more than the outbox holds, so the oldest of them
  // falls out.
  for (std::size_t i = 0; i < Outbox::kMaxBatches + 1; ++i) outbox.seal("[]", "", false);
  // Batch 3 is no longer kept: a browser at 2 needs a reset.
  EXPECT_FALSE(outbox.acknowledge(2));
  EXPECT_FALSE(outbox.acknowledge(1000));
  // A batch sealed with true carries data-reset, and after(2) delivers it although 2 can no longer
  // be acknowledged. That is how a browser left behind catches up.
  outbox.seal("[]", "<div id=\"webui-root\"></div>", true);
  EXPECT_NE(outbox.after(2).find("data-reset=\"1\""), std::string::npos);
}

TEST(AdmissionControlTest, CountsUnconfirmedPagesPerAddressApartFromConfirmedOnes) {
  using Refusal = AdmissionControl::Refusal;
  AdmissionControl control({.confirmed = 3, .unconfirmed = 4, .unconfirmedPerAddress = 2});
  std::vector<std::unique_ptr<AdmissionControl::Ticket>> held;
  struct Case {
    const char* name;
    const char* address;
    Refusal expected;
  };
  // Admits the cases in order against the same control. A ticket holds its place in the counts
  // while it lives, so granted ones are parked in held; dropping them here would free the place
  // before the next case.
  auto run = [&](const std::vector<Case>& cases) {
    for (const Case& item : cases) {
      SCOPED_TRACE(item.name);
      auto admission = control.admit(item.address);
      EXPECT_EQ(admission.refusal, item.expected);
      EXPECT_EQ(admission.ticket != nullptr, item.expected == Refusal::None);
      if (admission.ticket) held.push_back(std::move(admission.ticket));
    }
  };
  // The third page of a is refused at 2 of 2 for its address while the total is still 2 of 4. With
  // b and c the total reaches 4, so d is refused although its own address holds nothing.
  run({{"first of a", "10.0.0.1", Refusal::None},
       {"second of a", "10.0.0.1", Refusal::None},
       {"a over its limit", "10.0.0.1", Refusal::AddressOverLimit},
       {"b beside it", "10.0.0.2", Refusal::None},
       {"c beside it", "10.0.0.3", Refusal::None},
       {"d over the total", "10.0.0.4", Refusal::TooManyUnconfirmed}});
  EXPECT_EQ(control.unconfirmed(), 4u);

  // Confirming moves pages out of their address' count; a second confirm changes nothing.
  held[0]->confirm();
  held[0]->confirm();
  held[1]->confirm();
  EXPECT_EQ(control.confirmed(), 2u);
  EXPECT_EQ(control.unconfirmed(), 2u);
  run({{"a again after its pages went live", "10.0.0.1", Refusal::None}});
  // held.back() is the page just admitted for a. Confirming it brings the confirmed count to 3,
  // its limit, so the next admission is refused even with 2 of 4 unconfirmed places in use.
  held.back()->confirm();
  run({{"anyone once the confirmed are full", "10.0.0.9", Refusal::TooManyConfirmed}});

  // Released pages (also the confirmed ones) leave the counts once, the destructor after release included.
  held[0]->release();
  held.clear();
  EXPECT_EQ(control.confirmed(), 0u);
  EXPECT_EQ(control.unconfirmed(), 0u);
  run({{"a when all went", "10.0.0.1", Refusal::None}, {"a's second", "10.0.0.1", Refusal::None}});
  held.clear();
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
  // The nearest deadline counts, not the first inserted: second is due at 10 s, before first at 20
  // s.
  EXPECT_EQ(registry.nextDeadline(), start + std::chrono::seconds(10));

  // Moves second from 10 s to 600 s. Its old deadline must not fire any more, which is why the
  // call at 30 s returns two sessions and not three.
  EXPECT_TRUE(registry.touch(second->pageId(), start + std::chrono::seconds(600)));
  EXPECT_TRUE(registry.takeExpired(start + std::chrono::seconds(5)).empty());
  // A deadline equal to the given time has passed: third is due at exactly 30 s and is taken.
  auto expired = registry.takeExpired(start + std::chrono::seconds(30));
  ASSERT_EQ(expired.size(), 2u);
  EXPECT_EQ(expired[0], first);
  EXPECT_EQ(expired[1], third);
  // Expired sessions stay findable until their teardown erases them.
  EXPECT_EQ(registry.find(first->pageId()), first);
  // Once taken as expired, a session cannot be revived by a late request.
  EXPECT_FALSE(registry.touch(first->pageId(), start + std::chrono::seconds(900)));
  registry.erase(first->pageId());
  EXPECT_EQ(registry.find(first->pageId()), nullptr);
  // second is still waiting and third is taken but not yet erased, so both count; the next
  // deadline is that of second alone.
  EXPECT_EQ(registry.size(), 2u);
  EXPECT_EQ(registry.nextDeadline(), start + std::chrono::seconds(600));
}

TEST(SessionRegistryTest, ManyPagesExpireInTheOrderOfTheirDeadlinesWhereverTheyAreKept) {
  using Clock = SessionRegistry::Clock;
  constexpr int kPages = 200;
  SessionRegistry registry;
  Clock::time_point start = Clock::now();
  std::vector<std::shared_ptr<Session>> byDeadline;
  for (int i = 0; i < kPages; ++i) byDeadline.push_back(std::make_shared<Session>("key"));
  // Inserted in another order than their deadlines: page i expires at start + i s.
  for (int i = 0; i < kPages; ++i) {
    // 7 and 200 share no factor, so the steps 0, 7, 14, ... 196, 3, ... reach each page exactly
    // once.
    int page = (i * 7) % kPages;
    registry.insert(byDeadline[page], start + std::chrono::seconds(page));
  }
  EXPECT_EQ(registry.size(), static_cast<std::size_t>(kPages));
  EXPECT_EQ(registry.nextDeadline(), start);
  // The time is start + 99 s and the limit is inclusive, so pages 0 to 99 expire, 100 in number,
  // and page 100 is next.
  auto expired = registry.takeExpired(start + std::chrono::seconds(kPages / 2 - 1));
  ASSERT_EQ(expired.size(), static_cast<std::size_t>(kPages / 2));
  for (int i = 0; i < kPages / 2; ++i) EXPECT_EQ(expired[i], byDeadline[i]) << "page " << i;
  EXPECT_EQ(registry.nextDeadline(), start + std::chrono::seconds(kPages / 2));
  EXPECT_EQ(registry.all().size(), static_cast<std::size_t>(kPages));
}

// Rotation replaces the token and the browser key together; the returned pair is the one that
// matches afterwards, and neither old value does.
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

// Records where its construction and finalize ran.
class ProbeApplication : public WApplication {
 public:
  ProbeApplication(const WEnvironment& environment, std::promise<bool>& finalized)
      : WApplication(environment), finalized_(finalized), constructedOnStrand_(Strand::current() != nullptr) {}
  // Reports true if both the constructor and this call ran on a strand with this application as
  // the current instance. A promise accepts one value, so a second finalize would throw.
  void finalize() override { finalized_.set_value(constructedOnStrand_ && Strand::current() && instance() == this); }

 private:
  std::promise<bool>& finalized_;
  bool constructedOnStrand_;
};

TEST(SessionTest, TheApplicationIsBuiltAndTornDownOnItsStrand) {
  std::promise<bool> finalized;
  std::promise<void> dead;
  auto session = std::make_shared<Session>("key");
  // Registered before any work is posted, so the notice of death cannot be missed.
  session->onDead([&](Session&) { dead.set_value(); });
  ASSERT_TRUE(session->post(
      [&] { session->construct([&] { return std::make_unique<ProbeApplication>(WEnvironment(), finalized); }); }));
  session->expire();
  EXPECT_TRUE(finalized.get_future().get());
  // finalize reports while the teardown is still under way, so the checks on the state wait for
  // the death notice as well.
  dead.get_future().wait();
  EXPECT_EQ(session->state(), Session::State::Dead);
  EXPECT_EQ(session->application(), nullptr);
  EXPECT_FALSE(session->post([] {}));
  EXPECT_EQ(WApplication::instance(), nullptr);
}

}  // namespace
}  // namespace webui
