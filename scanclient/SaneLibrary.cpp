/*
 * Guards the process's single SANE initialisation with a mutex and a flag, lists the devices and
 * turns SANE statuses into readable text. Acquire and Devices both go through AcquireLocked, so a
 * caller may ask for the list without acquiring first. Shutdown clears the flag, which lets a
 * later call start the library again.
 */
#include "SaneLibrary.h"

#include <iostream>
#include <mutex>

namespace {

std::mutex& LibraryMutex() {
  static std::mutex mutex;
  return mutex;
}

bool gInitialised = false;

// The caller must hold LibraryMutex. A failed sane_init leaves the flag false, so the next call
// tries again.
bool AcquireLocked() {
  if (gInitialised) return true;
  SANE_Int version = 0;
  gInitialised = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
  return gInitialised;
}

}  // namespace

bool SaneLibrary::Acquire() {
  std::lock_guard lock(LibraryMutex());
  return AcquireLocked();
}

std::vector<SaneDeviceInfo> SaneLibrary::Devices() {
  std::lock_guard lock(LibraryMutex());
  std::vector<SaneDeviceInfo> devices;
  if (!AcquireLocked()) return devices;
  const SANE_Device** list = nullptr;
  // SANE_TRUE asks for local devices only. The list ends with a null entry and remains SANE's
  // property, so its texts are copied while the lock is held.
  if (sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list) return devices;
  for (int i = 0; list[i]; ++i)
    devices.push_back({list[i]->name ? list[i]->name : "", list[i]->model ? list[i]->model : ""});
  return devices;
}

void SaneLibrary::Shutdown() {
  std::lock_guard lock(LibraryMutex());
  if (!gInitialised) return;
  sane_exit();
  gInitialised = false;
}

std::string SaneStatusName(SANE_Status status) {
  static const char* const names[] = {
      "SANE_STATUS_GOOD",       "SANE_STATUS_UNSUPPORTED", "SANE_STATUS_CANCELLED", "SANE_STATUS_DEVICE_BUSY",
      "SANE_STATUS_INVAL",      "SANE_STATUS_EOF",         "SANE_STATUS_JAMMED",    "SANE_STATUS_NO_DOCS",
      "SANE_STATUS_COVER_OPEN", "SANE_STATUS_IO_ERROR",    "SANE_STATUS_NO_MEM",    "SANE_STATUS_ACCESS_DENIED",
  };
  // Status 7 gives SANE_STATUS_NO_DOCS; a number past the table, such as 12, gives SANE_STATUS_12.
  if (status >= 0 && static_cast<size_t>(status) < std::size(names)) return names[status];
  return "SANE_STATUS_" + std::to_string(static_cast<int>(status));
}

void ReportScanError(const std::string& message, SANE_Status status) {
  std::cerr << "app: " << (message.empty() ? "An error has occurred." : message)
            << " The condition code is: " << SaneStatusName(status) << std::endl;
}
