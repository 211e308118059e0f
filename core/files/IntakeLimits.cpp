/*
 * Holds the process-wide intake limits behind a mutex and turns a breach into an IntakeRefused
 * exception. Current and Use copy the whole struct under the lock, so a reader never sees half of
 * an update.
 */
#include "IntakeLimits.h"

#include <algorithm>
#include <mutex>

namespace {

struct Store {
  std::mutex mutex;
  IntakeLimits limits;
};

Store& TheStore() {
  static Store store;
  return store;
}

}  // namespace

// Dividing first keeps the product from overflowing. With a ratio of 100 and a maximum of
// 1,000,000, an archive of 5,000 bytes gives 500,000, while 20,000 exceeds 10,000 and gives the
// maximum. kZipRatioFreeBytes then raises small results, and the maximum caps the outcome. A ratio
// below 1 counts as 1.
long long IntakeLimits::ZipAllowance(long long archive_bytes) const {
  const long long by_ratio = archive_bytes > zip_max_bytes / std::max(1, zip_max_ratio)
                                 ? zip_max_bytes
                                 : archive_bytes * std::max(1, zip_max_ratio);
  return std::min(zip_max_bytes, std::max(kZipRatioFreeBytes, by_ratio));
}

IntakeLimits IntakeLimits::Current() {
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  return store.limits;
}

void IntakeLimits::Use(const IntakeLimits& limits) {
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  store.limits = limits;
}

std::string GroupedNumber(long long value) {
  const std::string digits = std::to_string(value < 0 ? -value : value);
  std::string grouped = value < 0 ? "-" : "";
  for (size_t at = 0; at < digits.size(); ++at) {
    // A comma goes in where a multiple of three digits remains: 1234567 gets one before the 2 and
    // the 5.
    if (at > 0 && (digits.size() - at) % 3 == 0) grouped += ',';
    grouped += digits[at];
  }
  return grouped;
}

void RefuseIntake(const std::string& what, const std::string& name, const std::string& reason) {
  throw IntakeRefused(what + " '" + name + "': " + reason);
}

void CheckPixelLimit(const std::string& what, const std::string& name, long long width, long long height,
                     const std::string& part) {
  const long long limit = IntakeLimits::Current().max_pixels;
  // Must come before the division below, which needs a height of at least 1. There, a limit of 100
  // and height 30 allow a width of 3 (90 pixels) and refuse 4 (120).
  if (width < 1 || height < 1)
    RefuseIntake(what, name, part + std::to_string(width) + " × " + std::to_string(height) + " pixels is no image");
  // Compared by division: a declared size can overflow any product.
  if (width > limit / height)
    RefuseIntake(what, name,
                 part + std::to_string(width) + " × " + std::to_string(height) + " pixels is over the limit of " +
                     GroupedNumber(limit));
}
