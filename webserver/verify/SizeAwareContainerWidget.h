#pragma once
// The scroll area around the thumbnail grid: it reports its layout size so that the strip
// can fit its columns to the width.

#include <webui/Signal.h>
#include <webui/WScrollArea.h>

class SizeAwareContainerWidget : public webui::WScrollArea {
 public:
  SizeAwareContainerWidget();

  webui::Signal<int, int> size_changed;  // (width, height)
  // Blocks size_changed (the console line is still written).
  void set_size_signal_blocked(bool blocked) { blocked_ = blocked; }

 protected:
  void layoutSizeChanged(int width, int height) override;

 private:
  bool blocked_ = false;
};
