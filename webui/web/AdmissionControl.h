#pragma once
// Decides whether a new page may be made: unconfirmed pages (no event yet) are counted
// per client address and in total, apart from confirmed ones, so that a flood of page
// loads from one address can neither lock other addresses out nor refuse live pages.

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace webui {

class AdmissionControl {
 public:
  struct Limits {
    std::size_t confirmed = 10'000;    // live pages, those that sent an event
    std::size_t unconfirmed = 10'000;  // pages still waiting for their first event
    std::size_t unconfirmedPerAddress = 50;
  };
  enum class Refusal { None, AddressOverLimit, TooManyUnconfirmed, TooManyConfirmed };

  // One admitted page's place in the counts; it leaves them when destroyed.
  class Ticket {
   public:
    Ticket(AdmissionControl& owner, std::string address) : owner_(owner), address_(std::move(address)) {}
    ~Ticket() { release(); }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    // The page's first event: it moves to the confirmed count (once).
    void confirm();
    // The page has ended: it leaves the counts (once; also done by the destructor).
    void release();

   private:
    enum Stage { Unconfirmed, Confirmed, Released };
    AdmissionControl& owner_;
    const std::string address_;
    std::atomic<int> stage_{Unconfirmed};
  };

  struct Admission {
    std::unique_ptr<Ticket> ticket;  // null when refused
    Refusal refusal = Refusal::None;
  };

  explicit AdmissionControl(Limits limits) : limits_(limits) {}
  // Every ticket must be gone before the control.
  Admission admit(const std::string& clientAddress);
  std::size_t unconfirmed() const { return unconfirmed_; }
  std::size_t confirmed() const { return confirmed_; }

 private:
  // Addresses are spread over shards so that page loads from different clients do not
  // wait on one lock.
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, std::size_t> unconfirmedByAddress;
  };
  static constexpr std::size_t kShards = 32;

  Shard& shardOf(const std::string& address);
  void leaveAddress(const std::string& address);

  const Limits limits_;
  std::array<Shard, kShards> shards_;
  std::atomic<std::size_t> unconfirmed_{0};
  std::atomic<std::size_t> confirmed_{0};
};

}  // namespace webui
