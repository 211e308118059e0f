#pragma once
// The scanner application object of one scan session, over SANE: the device list (the
// "manager"), one open device (the "source") with the options kept for it, and the states of
// that life: 1 created, 3 list open, 4 device open, 5 device enabled (options set), 6 a page
// ready, 7 transferring. Every action opens the list and closes it again before it answers.

#include "ScannerDialog.h"

#include <sane/sane.h>

#include <atomic>
#include <string>
#include <vector>

struct TwainSource {
  int Id = 0;  // 1, 2, ... in list order
  std::string DeviceName;
  std::string ProductName;  // the device's model
};

class TwainApp {
 public:
  // stop is the session's closing flag; exitFlag the program's.
  TwainApp(ScannerDialog& dialog, const std::atomic<bool>& exitFlag, const std::atomic<bool>& stop);
  virtual ~TwainApp();
  TwainApp(const TwainApp&) = delete;
  TwainApp& operator=(const TwainApp&) = delete;

  // Opens the device with that Id (0 or less: the default one); false when it cannot be opened.
  virtual bool OpenSource(int id);
  virtual void CloseSource();
  // Sets the kept options on the open device, then shows its dialog when asked; false when
  // the operator cancelled there.
  virtual bool EnableSource(bool showDialog);
  // The dialog alone; what the operator chose is kept for the device.
  virtual bool EnableSourceUIOnly();
  // Ends a page in progress.
  virtual void DisableSource();

  bool OpenDSM();
  void CloseDSM();
  // The Id of the default device: the one named in the settings, else the first; 0 when none.
  int GetDefaultSource() const;
  // The first device with that product name, or the default one for an empty name; 0 when none.
  int FindSource(const std::string& productName) const;
  void Shutdown();

  int state() const { return state_; }
  const std::vector<TwainSource>& sources() const { return sources_; }
  const TwainSource* currentSource() const { return current_.Id > 0 ? &current_ : nullptr; }
  SANE_Handle handle() const { return handle_; }
  void setState(int state) { state_ = state; }
  // The device's resolution in dots per inch (0 when it has none).
  int Resolution() const;
  // True once the session closes or the program ends.
  bool ShouldStop() const { return exitFlag_ || stop_; }

 private:
  ScannerDialog& dialog_;
  const std::atomic<bool>& exitFlag_;
  const std::atomic<bool>& stop_;
  int state_ = 1;
  std::vector<TwainSource> sources_;
  TwainSource current_;
  SANE_Handle handle_ = nullptr;
};
