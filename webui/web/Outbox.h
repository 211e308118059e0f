#pragma once
// The numbered update batches of one page: each batch gets the next sequence number and
// is kept until the browser acknowledges it, so a lost reply goes out again with the next
// one. A browser behind the oldest kept batch needs a full re-render (reset).

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace webui {

class Outbox {
 public:
  static constexpr std::size_t kMaxBatches = 32;
  static constexpr std::size_t kMaxBytes = 1024 * 1024;

  // Drops batches up to ack; false when the browser missed a batch no longer kept.
  bool acknowledge(std::uint64_t ack);
  // Numbers a batch (commands as JSON, then the out-of-band elements) and keeps it.
  std::uint64_t seal(const std::string& commandsJson, const std::string& elements, bool reset);
  // Every kept batch after ack, in order: the reply to a request that acknowledged ack.
  std::string after(std::uint64_t ack) const;
  std::uint64_t lastSequence() const { return last_; }
  // The kept batches after ack, one by one (for the push stream).
  std::vector<std::pair<std::uint64_t, std::string>> batchesAfter(std::uint64_t ack) const;
  // True when every batch after ack is still kept.
  bool covers(std::uint64_t ack) const;

 private:
  struct Batch {
    std::uint64_t sequence;
    std::string text;
  };
  std::deque<Batch> kept_;
  std::size_t bytes_ = 0;
  std::uint64_t last_ = 0;
};

}  // namespace webui
