#pragma once
// The live table under a batch of the in-process panel: its two bars (operations, elements)
// with their labels and the batch it follows. The widgets belong to the panel's table; the
// record only points at them.

#include <optional>
#include <string>

namespace webui {
class WLabel;
class WProgressBar;
class WTable;
}  // namespace webui

struct qmk_progress_item {
  webui::WTable* table = nullptr;
  webui::WProgressBar* bar_operations = nullptr;
  webui::WProgressBar* bar_elements = nullptr;
  std::string job_id, batch_id;
  webui::WLabel* label_operations = nullptr;
  webui::WLabel* label_elements = nullptr;

  // One count of a progress event, "done-total".
  struct Count {
    std::string text;
    int done = 0, total = 0;
  };
  struct Counts {
    Count operations, elements;
  };
  // The two counts of an event's item "3-10;25-100"; nothing unless the item has exactly two
  // parts, each two decimal numbers joined by "-".
  static std::optional<Counts> ParseItem(const std::string& item);
};
