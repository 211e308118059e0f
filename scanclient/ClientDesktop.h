#pragma once
// The client's desktop, when there is one: the tray icon (libayatana-appindicator3) with its
// menu "About..." and "Exit", their message boxes, and the scanner settings dialog. All of it
// runs on the main thread's GTK loop; request threads reach the dialog through that loop.
// Without a desktop (neither DISPLAY nor WAYLAND_DISPLAY set, or GTK cannot start) there is
// no ClientDesktop and the client runs headless.

#include "ScannerDialog.h"

#include <atomic>
#include <memory>

class ClientDesktop : public ScannerDialog {
 public:
  // Nothing when there is no desktop.
  static std::unique_ptr<ClientDesktop> Open(int& argc, char**& argv);
  ~ClientDesktop() override;

  // The tray icon: "About..." shows the version box, "Exit" asks and sets the exit flag on Yes.
  void ShowTrayIcon(std::atomic<bool>& exitFlag);
  void RemoveTrayIcon();
  // Runs the loop's waiting events without blocking.
  void Pump();

  // From a request thread: the dialog runs on the main loop while this thread waits.
  bool Show(SANE_Handle handle, const std::string& productName, const std::function<bool()>& stop) override;

 private:
  ClientDesktop() = default;
  struct Tray;
  std::unique_ptr<Tray> tray_;
};
