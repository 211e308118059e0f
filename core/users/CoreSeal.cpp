/*
 * Encrypts short texts with a key file in the data folder and decrypts them again. Seal loads the
 * key, making it on first use, and packs nonce, authentication tag and cipher text into one
 * prefixed Base64 string; Open takes that string apart in the same order. Failures come back as
 * nullopt rather than as exceptions, and both functions wipe their copy of the key after use.
 */
#include "CoreSeal.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace CoreSeal {
namespace {

constexpr std::string_view kPrefix = "sb1:";
using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

bool ReadKey(const std::string& path, Key& key) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t got = read(fd, key.data(), key.size());
  close(fd);
  // A file shorter than the key counts as unreadable, so a partial key is never used.
  return got == static_cast<ssize_t>(key.size());
}

// The new key is written to a file of its own and linked under the key's name, so that a
// program starting at the same moment either finds no key or the whole one, and one wins.
bool MakeKey(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  std::string temporary = path + ".new." + std::to_string(getpid());
  // O_EXCL refuses a file that already exists, and mode 0600 applies from the moment of creation,
  // before any key byte is written.
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  Key key;
  randombytes_buf(key.data(), key.size());
  // The bytes are flushed to disk before the link gives them their final name; otherwise a crash
  // could leave that name on an incomplete key.
  bool written = write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && fsync(fd) == 0;
  close(fd);
  sodium_memzero(key.data(), key.size());
  // EEXIST counts as success: another program linked its key first, and that one is to be used.
  bool linked = written && (link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
  unlink(temporary.c_str());
  return linked;
}

std::optional<Key> LoadKey(const std::string& data_folder, bool make) {
  if (sodium_init() < 0) return std::nullopt;
  const std::string path = KeyFilePath(data_folder);
  Key key;
  if (ReadKey(path, key)) return key;
  // The key is read back from the file rather than taken from MakeKey, since the file may hold the
  // key of the program that won.
  if (!make || !MakeKey(path) || !ReadKey(path, key)) return std::nullopt;
  return key;
}

std::string ToBase64(const std::vector<unsigned char>& bytes) {
  std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating zero
  return text;
}

std::optional<std::vector<unsigned char>> FromBase64(std::string_view text) {
  // Base64 turns four characters into at most three bytes, so a buffer of the text's length is
  // always large enough.
  std::vector<unsigned char> bytes(text.size());
  size_t length = 0;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  bytes.resize(length);
  return bytes;
}

}  // namespace

std::string KeyFilePath(const std::string& data_folder) { return data_folder + "/" + kKeyFileName; }

std::optional<std::string> Seal(const std::string& data_folder, std::string_view plain) {
  std::optional<Key> key = LoadKey(data_folder, true);
  if (!key) return std::nullopt;
  // Layout: 24 bytes of nonce, 16 of tag, then as many as the plain text has. Five characters give
  // 45 bytes, 60 in Base64 and 64 with the prefix.
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
  // A new nonce for each call is what lets one key seal many texts; equal texts also seal
  // differently.
  randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), box.data(), key->data());
  sodium_memzero(key->data(), key->size());
  return std::string(kPrefix) + ToBase64(box);
}

std::optional<std::string> Open(const std::string& data_folder, const std::string& sealed) {
  if (sealed.empty()) return std::string();
  if (sealed.compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
  std::optional<std::vector<unsigned char>> box = FromBase64(std::string_view(sealed).substr(kPrefix.size()));
  // Without this check the subtraction that sizes the plain text would wrap around for a short
  // box.
  if (!box || box->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
  // Opening never makes a key, as a new one could not open a text sealed earlier.
  std::optional<Key> key = LoadKey(data_folder, false);
  if (!key) return std::nullopt;
  std::string plain(box->size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  int opened = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                          box->data() + crypto_secretbox_NONCEBYTES,
                                          box->size() - crypto_secretbox_NONCEBYTES, box->data(), key->data());
  sodium_memzero(key->data(), key->size());
  if (opened != 0) return std::nullopt;
  return plain;
}

}  // namespace CoreSeal
