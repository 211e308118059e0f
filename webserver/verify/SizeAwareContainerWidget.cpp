/*
 * Asks for layout size reports at construction and passes each one on as a signal unless blocked;
 * a size that arrives while blocked isn't kept for later.
 */
#include "SizeAwareContainerWidget.h"

#include <core/log/CNFLogAv.h>

#include <iostream>

SizeAwareContainerWidget::SizeAwareContainerWidget() {
  CNFLogAv log("varn_qmv.exe", "SizeAwareContainerWidget::SizeAwareContainerWidget");
  setLayoutSizeAware(true);
}

void SizeAwareContainerWidget::layoutSizeChanged(int width, int height) {
  CNFLogAv log("varn_qmv.exe", "SizeAwareContainerWidget::layoutSizeChanged");
  if (!blocked_) size_changed.emit(width, height);
  std::cout << "*** The SizeAwareContainerWidget size changed to: " << width << ", " << height << "\n";
}
