#pragma once
// The cell delegate of the batch document grid: the kit's delegate, keeping the table view
// it draws for and a number format for numeric cells.

#include <webui/WItemDelegate.h>

#include <string>

namespace webui {
class WTableView;
}

class BatchGridDelegate : public webui::WItemDelegate {
 public:
  explicit BatchGridDelegate(webui::WTableView* view) : view_(view) {}

  void setTextFormat(const std::string& format) { text_format_ = format; }
  const std::string& textFormat() const { return text_format_; }
  webui::WTableView* view() const { return view_; }

 private:
  webui::WTableView* view_;
  std::string text_format_;
};
