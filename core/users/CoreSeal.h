#pragma once
// Secrets that the station must read back (mailbox passwords, the output modules' passwords)
// are sealed with the installation's key: libsodium's secretbox (XSalsa20-Poly1305) under a
// 32-byte key kept in "varn_seal.key" in the data folder, mode 0600. The first program that
// needs the key makes it; every program of the station shares it.

#include <optional>
#include <string>
#include <string_view>

namespace CoreSeal {

constexpr const char* kKeyFileName = "varn_seal.key";

// "<data folder>/varn_seal.key".
std::string KeyFilePath(const std::string& data_folder);
// The sealed text ("sb1:" and Base64 of nonce and cipher text); nullopt when the key file can
// neither be read nor made.
std::optional<std::string> Seal(const std::string& data_folder, std::string_view plain);
// The plain text; nullopt for a text sealed under another key, altered, or not sealed at all.
// An empty text opens as empty (nothing was stored).
std::optional<std::string> Open(const std::string& data_folder, const std::string& sealed);

}  // namespace CoreSeal
