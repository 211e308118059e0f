/*
 * Presents SANE devices through a TWAIN-like numbered state. OpenDSM lists the devices and reaches
 * 3, OpenSource opens one and reaches 4, and EnableSource applies the saved options and reaches 5;
 * the transfers go on to 6 and 7. Most methods check the state first and do nothing when called
 * out of order. Shutdown walks back down from wherever the object stands.
 */
#include "TwainApp.h"

#include "ClientSettings.h"
#include "SaneLibrary.h"
#include "SaneOptions.h"

#include <iostream>

TwainApp::TwainApp(ScannerDialog& dialog, const std::atomic<bool>& exitFlag, const std::atomic<bool>& stop)
    : dialog_(dialog), exitFlag_(exitFlag), stop_(stop) {}

TwainApp::~TwainApp() { Shutdown(); }

bool TwainApp::OpenDSM() {
  // With a device open the list is left alone; from a lower state it is read afresh, so newly
  // attached devices appear.
  if (state_ >= 4) return true;
  if (!SaneLibrary::Acquire()) {
    ReportScanError("Failed to get the data source info!", SANE_STATUS_IO_ERROR);
    return false;
  }
  sources_.clear();
  int id = 0;
  // Ids run from 1 in list order, which leaves 0 for "none" and lets OpenSource find an entry at
  // id - 1.
  for (const SaneDeviceInfo& device : SaneLibrary::Devices()) sources_.push_back({++id, device.name, device.model});
  state_ = 3;
  return true;
}

void TwainApp::CloseDSM() {
  // Only the state goes back. The SANE library stays initialised, because other sessions share it.
  if (state_ == 3) state_ = 2;
}

int TwainApp::GetDefaultSource() const {
  if (state_ < 3) {
    std::cout << "You need to open the DSM first." << std::endl;
    return 0;
  }
  if (sources_.empty()) return 0;
  const std::string named = ClientSettings::DefaultScanner();
  // A saved default that is not attached now falls through to the first device in the list.
  for (const TwainSource& source : sources_)
    if (!named.empty() && source.ProductName == named) return source.Id;
  return sources_.front().Id;
}

int TwainApp::FindSource(const std::string& productName) const {
  if (productName.empty()) return GetDefaultSource();
  // Two devices of the same model share a product name, and the first one listed wins.
  for (const TwainSource& source : sources_)
    if (source.ProductName == productName) return source.Id;
  return 0;
}

bool TwainApp::OpenSource(int id) {
  if (state_ != 3) return false;
  if (id <= 0) id = GetDefaultSource();
  if (id <= 0 || id > static_cast<int>(sources_.size())) return false;
  const TwainSource& source = sources_[static_cast<size_t>(id - 1)];
  SANE_Status status = sane_open(source.DeviceName.c_str(), &handle_);
  if (status != SANE_STATUS_GOOD) {
    handle_ = nullptr;
    ReportScanError("Failed to open data source.", status);
    return false;
  }
  current_ = source;
  state_ = 4;
  return true;
}

void TwainApp::CloseSource() {
  if (state_ < 4 || !handle_) return;
  sane_close(handle_);
  handle_ = nullptr;
  current_ = TwainSource{};
  state_ = 3;
}

bool TwainApp::EnableSource(bool showDialog) {
  if (state_ < 4) return false;
  SaneOptions options(handle_);
  // Saved options go in before the dialog opens, so it starts from them. A refused one is reported
  // and does not stop the scan.
  for (const auto& [name, value] : ClientSettings::Options(current_.ProductName)) {
    SANE_Status status = options.Set(name, value);
    if (status != SANE_STATUS_GOOD) ReportScanError("Cannot set the option " + name + " to " + value, status);
  }
  state_ = 5;
  if (showDialog && !dialog_.Show(handle_, current_.ProductName, [this] { return ShouldStop(); })) {
    state_ = 4;
    return false;
  }
  return true;
}

// Lets the operator change the settings without scanning: the state returns to 4 whatever the
// answer, and the device stays open.
bool TwainApp::EnableSourceUIOnly() {
  if (state_ < 4) return false;
  SaneOptions options(handle_);
  for (const auto& [name, value] : ClientSettings::Options(current_.ProductName)) options.Set(name, value);
  state_ = 5;
  bool confirmed = dialog_.Show(handle_, current_.ProductName, [this] { return ShouldStop(); });
  state_ = 4;
  return confirmed;
}

void TwainApp::DisableSource() {
  if (state_ < 5) return;
  sane_cancel(handle_);
  state_ = 4;
}

int TwainApp::Resolution() const {
  if (!handle_) return 0;
  auto value = SaneOptions(handle_).Get("resolution");
  // Adding 0.5 before the cut rounds to the nearest whole number: "299.7" gives 300. A device
  // without the option gives 0.
  return value ? static_cast<int>(std::stod(*value) + 0.5) : 0;
}

void TwainApp::Shutdown() {
  if (state_ < 3) return;
  // The scan is cancelled before the device is closed, and the list is closed last: 5 goes to 4, 3
  // and then 2. A second call finds a state below 3 and returns, so the destructor may follow an
  // explicit Shutdown.
  if (handle_ && state_ > 3) {
    if (state_ > 4) DisableSource();
    CloseSource();
  }
  CloseDSM();
}
