/*
 * Checks that a slot tied to a WObject stops being called once that object is gone. Each test
 * connects slots, emits, destroys or disconnects something and emits again. Receivers and lambdas
 * write into one log per test, so comparing the whole log checks which calls happened and in what
 * order.
 */
#include <webui/Signal.h>
#include <webui/WObject.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace webui {
namespace {

// A receiver that writes every call and its own destruction into a shared log, so a
// call into a destroyed receiver would show up after its "destroyed" line.
class Receiver : public WObject {
 public:
  explicit Receiver(std::vector<std::string>& log) : log_(log) {}
  ~Receiver() override { log_.push_back("destroyed"); }
  void onValue(int value) { log_.push_back("value " + std::to_string(value)); }
  void onAny() { log_.push_back("any"); }

 private:
  std::vector<std::string>& log_;
};

// One way of connecting a receiver, with the log line that one emit of 1 should leave behind.
struct ConnectCase {
  const char* label;
  std::function<SignalConnection(Signal<int>&, Receiver&, std::vector<std::string>&)> connect;
  std::string calledAs;
};

TEST(SignalTest, SlotsOfADestroyedObjectAreDisconnected) {
  const std::vector<ConnectCase> cases = {
      {"method with the arguments",
       [](Signal<int>& s, Receiver& r, auto&) { return s.connect(&r, &Receiver::onValue); }, "value 1"},
      {"method without arguments", [](Signal<int>& s, Receiver& r, auto&) { return s.connect(&r, &Receiver::onAny); },
       "any"},
      {"bindSafe of a method",
       [](Signal<int>& s, Receiver& r, auto&) { return s.connect(r.bindSafe(&Receiver::onValue)); }, "value 1"},
      {"bindSafe of a lambda",
       [](Signal<int>& s, Receiver& r, std::vector<std::string>& log) {
         return s.connect(r.bindSafe([&log] { log.push_back("lambda"); }));
       },
       "lambda"},
  };
  // The receiver dies between the two emits, so the expected log has one call followed by
  // "destroyed". A slot still connected would add a third line for the emit of 2.
  for (const ConnectCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> log;
    Signal<int> signal;
    auto receiver = std::make_unique<Receiver>(log);
    SignalConnection connection = c.connect(signal, *receiver, log);
    signal.emit(1);
    EXPECT_TRUE(connection.isConnected());
    receiver.reset();
    signal.emit(2);
    EXPECT_EQ(log, (std::vector<std::string>{c.calledAs, "destroyed"}));
    // The connection handle outlives the receiver and must report the loss itself; the signal,
    // having had just this slot, reports none left.
    EXPECT_FALSE(connection.isConnected());
    EXPECT_FALSE(connection.connected());
    EXPECT_FALSE(signal.isConnected());
  }
}

// No signal is involved here: the guard is in the function bindSafe returns, so copies kept
// elsewhere are covered too.
TEST(SignalTest, ABindSafeFunctionCalledDirectlyAfterDestructionDoesNothing) {
  std::vector<std::string> log;
  auto receiver = std::make_unique<Receiver>(log);
  auto guarded = receiver->bindSafe(&Receiver::onValue);
  guarded(1);
  receiver.reset();
  guarded(2);
  EXPECT_EQ(log, (std::vector<std::string>{"value 1", "destroyed"}));
}

TEST(SignalTest, ASlotMayDestroyItsOwnObjectDuringTheEmit) {
  std::vector<std::string> log;
  Signal<int> signal;
  auto receiver = std::make_unique<Receiver>(log);
  // The lambda destroys the object it is bound to and then still writes to the log through its
  // captures, so the function object has to stay alive until the call returns.
  signal.connect(receiver->bindSafe([&](int value) {
    log.push_back("first " + std::to_string(value));
    receiver.reset();
    log.push_back("first done");
  }));
  // This slot belongs to the same receiver, which the first slot destroys. It must be skipped
  // within the emit already running, so no "value 1" appears.
  SignalConnection second = signal.connect(receiver.get(), &Receiver::onValue);
  // Bound to no object, this slot is reached in both emits, which shows that the destruction does
  // not cut the first one short.
  signal.connect([&log](int value) { log.push_back("untracked " + std::to_string(value)); });
  signal.emit(1);
  signal.emit(2);
  EXPECT_EQ(log, (std::vector<std::string>{"first 1", "destroyed", "first done", "untracked 1", "untracked 2"}));
  EXPECT_FALSE(second.isConnected());
}

TEST(SignalTest, ADisconnectedSlotReportsIt) {
  std::vector<std::string> log;
  Signal<int> signal;
  Receiver receiver(log);
  SignalConnection connection = signal.connect(&receiver, &Receiver::onValue);
  connection.disconnect();
  signal.emit(1);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(connection.isConnected());
}

}  // namespace
}  // namespace webui
