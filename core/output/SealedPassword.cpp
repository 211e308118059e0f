/*
 * Holds the password in two forms and makes one from the other only on demand. Load drops the
 * clear form and Set drops the seal, so the two never disagree; a non-empty password beside an
 * empty seal means that sealing is due.
 */
#include "SealedPassword.h"

#include "client/varn_client.h"
#include "users/CoreSeal.h"

#include <common/VarnFolders.h>

#include <stdexcept>

std::string SealedPassword::DataFolder() const {
  if (!client_.station_config().folders.data.empty()) return client_.station_config().folders.data;
  if (!client_.setup_options().data_folder.empty()) return client_.setup_options().data_folder;
  return GetDataFolder();
}

void SealedPassword::Load(const std::string& sealed) {
  sealed_ = sealed;
  password_.reset();
}

std::string SealedPassword::Sealed() {
  // An empty password is never sealed; it is stored as empty text.
  if (sealed_.empty() && password_ && !password_->empty()) {
    std::optional<std::string> sealed = CoreSeal::Seal(DataFolder(), *password_);
    if (!sealed) throw std::runtime_error("the installation's key file cannot be read or made");
    sealed_ = *sealed;
  }
  return sealed_;
}

std::string SealedPassword::Get() {
  if (!password_) {
    std::optional<std::string> opened = CoreSeal::Open(DataFolder(), sealed_);
    if (!opened) throw std::runtime_error("the stored password cannot be opened with the installation's key");
    password_ = *opened;
  }
  return *password_;
}

void SealedPassword::Set(const std::string& password) {
  // Keeps the seal only if the password was already opened or set; otherwise even an equal one is
  // sealed anew.
  if (password_ && *password_ == password) return;
  password_ = password;
  sealed_.clear();
}
