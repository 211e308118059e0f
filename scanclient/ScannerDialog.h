#pragma once
// The scanner's own settings dialog: the mode, resolution and source of an open device.
// With a desktop it is a small GTK dialog; headless there is none and it answers at once.

#include <sane/sane.h>

#include <functional>
#include <string>

class ScannerDialog {
 public:
  virtual ~ScannerDialog() = default;
  // Shows the device's options and returns when the dialog closes: true when the operator
  // confirmed (the chosen values are then set on the device and kept in the settings), false
  // when cancelled. Closes itself (cancelled) once stop() is true: the session closes or the
  // program ends.
  virtual bool Show(SANE_Handle handle, const std::string& productName, const std::function<bool()>& stop) = 0;
};

class HeadlessScannerDialog : public ScannerDialog {
 public:
  bool Show(SANE_Handle, const std::string&, const std::function<bool()>&) override { return true; }
};
