/*
 * Numbers sealed batches and holds them in a queue in sequence order, so acknowledge() and the
 * trimming in seal() drop from the front only and after() can resend what is left. bytes_ mirrors
 * the summed text sizes and has to change with the queue.
 */
#include "Outbox.h"

#include "HtmlEscape.h"

namespace webui {

bool Outbox::acknowledge(std::uint64_t ack) {
  if (ack > last_) return false;  // a client ahead of us is confused: re-render
  while (!kept_.empty() && kept_.front().sequence <= ack) {
    bytes_ -= kept_.front().text.size();
    kept_.pop_front();
  }
  std::uint64_t oldestKept = kept_.empty() ? last_ + 1 : kept_.front().sequence;
  return ack + 1 >= oldestKept;
}

std::uint64_t Outbox::seal(const std::string& commandsJson, const std::string& elements, bool reset) {
  std::uint64_t sequence = ++last_;
  std::string text = "<template id=\"webui-batch\" data-seq=\"" + std::to_string(sequence) + "\"" +
                     (reset ? " data-reset=\"1\"" : "") + ">" + escapeHtml(commandsJson) + "</template>" + elements;
  // A reset replaces everything before it, so older batches are of no more use.
  if (reset) {
    kept_.clear();
    bytes_ = 0;
  }
  bytes_ += text.size();
  kept_.push_back({sequence, std::move(text)});
  // The newest batch stays even when it alone exceeds kMaxBytes.
  while (kept_.size() > kMaxBatches || (bytes_ > kMaxBytes && kept_.size() > 1)) {
    bytes_ -= kept_.front().text.size();
    kept_.pop_front();
  }
  return sequence;
}

std::vector<std::pair<std::uint64_t, std::string>> Outbox::batchesAfter(std::uint64_t ack) const {
  std::vector<std::pair<std::uint64_t, std::string>> batches;
  for (const auto& batch : kept_)
    if (batch.sequence > ack) batches.emplace_back(batch.sequence, batch.text);
  return batches;
}

bool Outbox::covers(std::uint64_t ack) const {
  if (ack > last_) return false;
  // With last_ 7 and batches 5 to 7 kept, ack 4 gives 5 >= 5 and is covered, ack 3 is not; with
  // none kept only ack 7 is.
  std::uint64_t oldestKept = kept_.empty() ? last_ + 1 : kept_.front().sequence;
  return ack + 1 >= oldestKept;
}

std::string Outbox::after(std::uint64_t ack) const {
  std::string reply;
  for (const auto& batch : kept_)
    if (batch.sequence > ack) reply += batch.text;
  return reply;
}

}  // namespace webui
