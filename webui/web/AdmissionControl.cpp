/*
 * Keeps the page counts as two atomic totals and a per-address map split over locked shards. admit
 * reserves an unconfirmed place and returns it as a ticket; confirm moves that place to the
 * confirmed total, and release gives back the place the ticket still holds.
 */
#include "AdmissionControl.h"

#include <functional>

namespace webui {

AdmissionControl::Shard& AdmissionControl::shardOf(const std::string& address) {
  return shards_[std::hash<std::string>{}(address) % kShards];
}

AdmissionControl::Admission AdmissionControl::admit(const std::string& clientAddress) {
  if (confirmed_ >= limits_.confirmed) return {nullptr, Refusal::TooManyConfirmed};
  Shard& shard = shardOf(clientAddress);
  {
    std::lock_guard lock(shard.mutex);
    std::size_t& count = shard.unconfirmedByAddress[clientAddress];
    if (count >= limits_.unconfirmedPerAddress) return {nullptr, Refusal::AddressOverLimit};
    // Reserved first and given back when over, so that racing loads never exceed the total.
    if (unconfirmed_.fetch_add(1) >= limits_.unconfirmed) {
      --unconfirmed_;
      // A count of 0 means the lookup above has just created the entry; erasing it keeps refused
      // addresses from piling up.
      if (count == 0) shard.unconfirmedByAddress.erase(clientAddress);
      return {nullptr, Refusal::TooManyUnconfirmed};
    }
    ++count;
  }
  return {std::make_unique<Ticket>(*this, clientAddress), Refusal::None};
}

void AdmissionControl::leaveAddress(const std::string& address) {
  Shard& shard = shardOf(address);
  {
    std::lock_guard lock(shard.mutex);
    auto it = shard.unconfirmedByAddress.find(address);
    if (it != shard.unconfirmedByAddress.end() && --it->second == 0) shard.unconfirmedByAddress.erase(it);
  }
  --unconfirmed_;
}

void AdmissionControl::Ticket::confirm() {
  int expected = Unconfirmed;
  // A repeated confirm, or one after release, fails this exchange and changes no count.
  if (!stage_.compare_exchange_strong(expected, Confirmed)) return;
  ++owner_.confirmed_;
  owner_.leaveAddress(address_);
}

void AdmissionControl::Ticket::release() {
  // A second release gets Released back and matches neither case, so the destructor may follow an
  // explicit call.
  int stage = stage_.exchange(Released);
  if (stage == Unconfirmed) owner_.leaveAddress(address_);
  if (stage == Confirmed) --owner_.confirmed_;
}

}  // namespace webui
