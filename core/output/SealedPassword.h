#pragma once
// The password parameter of an output module: kept in the configuration text sealed with the
// installation's key (CoreSeal) and opened only in memory, when it is asked for. A password
// that was set is sealed anew when the configuration text is made; an unchanged one keeps its
// stored seal. Nothing here writes the password anywhere else.

#include <optional>
#include <string>

class varn_client;

class SealedPassword {
 public:
  explicit SealedPassword(varn_client& client) : client_(client) {}

  // The sealed text as the configuration text holds it.
  void Load(const std::string& sealed);
  // The sealed text for the configuration text; throws when the password cannot be sealed (the
  // key file can be neither read nor made).
  std::string Sealed();
  // The password in clear; throws when the stored one cannot be opened.
  std::string Get();
  void Set(const std::string& password);

 private:
  // The station's data folder, where the installation's key lives.
  std::string DataFolder() const;

  varn_client& client_;
  std::string sealed_;
  std::optional<std::string> password_;
};
