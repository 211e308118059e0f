/*
 * Hashes and checks passwords, draws random codes and passwords, and computes digests, all through
 * libsodium. Every public function makes sure the library is initialised before relying on it, so
 * callers need no setup call of their own.
 */
#include "CoreSecrets.h"

#include <sodium.h>

#include <cstdlib>
#include <stdexcept>

namespace {

void InitSodium() {
  // The static runs the initialisation once, even with several threads; sodium_init returns 1 when
  // the library was already set up, hence the test for zero or more.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

struct HashCost {
  unsigned long long ops;
  size_t memory;
};

HashCost CostFromEnvironment() {
  const char* level = std::getenv("VARN_PWHASH_LEVEL");
  std::string name = level ? level : "";
  if (name == "min") return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
  if (name == "moderate") return {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE};
  // An unset or unknown level falls back to the interactive cost.
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

std::string ToHex(const unsigned char* data, size_t size) {
  // The extra character is room for the terminating zero that sodium_bin2hex writes; it is dropped
  // afterwards.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), data, size);
  hex.pop_back();
  return hex;
}

}  // namespace

namespace CoreSecrets {

std::optional<std::string> HashPassword(std::string_view password) {
  InitSodium();
  HashCost cost = CostFromEnvironment();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), cost.ops, cost.memory) != 0) return std::nullopt;
  return std::string(hash);
}

bool VerifyPassword(const std::string& hash, std::string_view password) {
  InitSodium();
  if (password.empty() || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void VerifyAgainstDummy(std::string_view password) {
  // Hashed once, on the first call, and kept, so later calls cost a verification only.
  static const std::string dummy = HashPassword(RandomHex(16)).value_or(std::string());
  // VerifyPassword also returns at once for an empty password, so both paths stay alike.
  if (password.empty()) return;
  VerifyPassword(dummy, password);
}

std::string RandomHex(size_t bytes) {
  InitSodium();
  std::string buffer(bytes, '\0');
  randombytes_buf(buffer.data(), buffer.size());
  std::string hex = ToHex(reinterpret_cast<const unsigned char*>(buffer.data()), buffer.size());
  sodium_memzero(buffer.data(), buffer.size());
  return hex;
}

std::string RandomPassword(size_t length) {
  InitSodium();
  // Leaves out I, O, l, 0 and 1, which are easily confused when a printed password is typed in.
  static constexpr char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  std::string password;
  // The minus one excludes the string's terminating zero; randombytes_uniform picks without the
  // bias a plain remainder would have.
  for (size_t i = 0; i < length; ++i) password += alphabet[randombytes_uniform(sizeof alphabet - 1)];
  return password;
}

std::string Sha256Hex(std::string_view text) {
  InitSodium();
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return ToHex(digest, sizeof digest);
}

}  // namespace CoreSecrets
