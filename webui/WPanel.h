#pragma once
// A titled box around one central widget, as Wt's WPanel, drawn as a Bootstrap card.
// The title is rich text (sanitized).

#include "WInteractWidget.h"

namespace webui {

class WPanel : public WInteractWidget {
 public:
  WPanel() = default;

  void setTitle(const std::string& title);
  const std::string& title() const { return title_; }
  template <class W>
  W* setCentralWidget(std::unique_ptr<W> widget) {
    W* raw = widget.get();
    replaceCentral(std::move(widget));
    return raw;
  }
  WWidget* centralWidget() const { return central_; }

  void render(std::string& out) const override;

 protected:
  void childReleased(WWidget* child) override;
  std::string themeClasses() const override { return "card panel"; }

 private:
  void replaceCentral(std::unique_ptr<WWidget> widget);

  std::string title_;
  WWidget* central_ = nullptr;
};

}  // namespace webui
