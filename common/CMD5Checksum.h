#pragma once
// MD5 digest (RFC 1321) of a byte stream, fed in pieces with Update and read once with Final.

#include <cstddef>
#include <cstdint>
#include <string>

class CMD5Checksum {
 public:
  CMD5Checksum();
  virtual ~CMD5Checksum() = default;

  void Update(const void* bytes, size_t length);
  void Transform(const uint8_t block[64]);
  // Pads the input, adds its bit length and returns the digest as 32 lower-case hex digits.
  std::string Final();
  // The 16 digest bytes; call instead of Final.
  void FinalBytes(uint8_t digest[16]);

 private:
  uint8_t buffer_[64] = {};
  uint32_t count_[2] = {0, 0};  // bits so far: low, high
  uint32_t md5_[4];
};

std::string MD5OfBuffer(const void* bytes, size_t length);
