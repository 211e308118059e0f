#pragma once
// Secrets of the core: Argon2id password hashes (libsodium crypto_pwhash_str), random codes
// and the SHA-256 digests under which codes and machine identities are stored.
// VARN_PWHASH_LEVEL ("min", "interactive", "moderate") sets the cost of new hashes; tests
// use "min". Checks of stored hashes use the cost recorded in the hash.

#include <optional>
#include <string>
#include <string_view>

namespace CoreSecrets {

// nullopt when hashing failed (out of memory).
std::optional<std::string> HashPassword(std::string_view password);
// Constant time in the password; false for an empty password or a malformed hash.
bool VerifyPassword(const std::string& hash, std::string_view password);
// Spends the time of one check, so an unknown user answers as slowly as a known one.
void VerifyAgainstDummy(std::string_view password);
// `bytes` random bytes as lower-case hexadecimal.
std::string RandomHex(size_t bytes);
// A password of `length` letters and digits for the first administrator.
std::string RandomPassword(size_t length = 20);
// SHA-256 of the text as lower-case hexadecimal.
std::string Sha256Hex(std::string_view text);

}  // namespace CoreSecrets
