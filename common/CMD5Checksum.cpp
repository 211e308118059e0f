/*
 * Computes MD5 digests incrementally. Update takes input in pieces of any size, runs Transform on
 * each full 64-byte block and keeps the remainder in buffer_; md5_ carries the state between
 * blocks and count_ the message length in bits. FinalBytes feeds padding and length through Update
 * itself, so it changes the state: an object yields one digest, after its last Update.
 */
#include "CMD5Checksum.h"

#include <cstring>

namespace {

constexpr uint32_t kInitialState[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

// Per-round shift amounts and the sine-derived constants of RFC 1321.
constexpr int kShift[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
                            14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
                            4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// The shifts in kShift lie between 4 and 23, so neither shift here reaches 32, which would be
// undefined.
uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

uint32_t ReadLittleEndian(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteLittleEndian(uint32_t value, uint8_t* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

CMD5Checksum::CMD5Checksum() { std::memcpy(md5_, kInitialState, sizeof md5_); }

void CMD5Checksum::Transform(const uint8_t block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = ReadLittleEndian(block + 4 * i);
  uint32_t a = md5_[0], b = md5_[1], c = md5_[2], d = md5_[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int k;
    // Each group of 16 steps has its own mixing function and its own order of reading the words; k
    // visits all 16 words once per group. In the second group, i = 16 gives 81 % 16 = 1 and i = 17
    // gives 6.
    if (i < 16) {
      f = (b & c) | (~b & d);
      k = i;
    } else if (i < 32) {
      f = (b & d) | (c & ~d);
      k = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      k = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      k = (7 * i) % 16;
    }
    uint32_t next = b + RotateLeft(a + f + kSine[i] + x[k], kShift[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  // The block's result is added to the previous state, not stored over it, which chains the
  // blocks.
  md5_[0] += a;
  md5_[1] += b;
  md5_[2] += c;
  md5_[3] += d;
}

void CMD5Checksum::Update(const void* bytes, size_t length) {
  const uint8_t* input = static_cast<const uint8_t*>(bytes);
  // Bytes already waiting in buffer_: the bit count divided by 8, modulo 64. It must be read
  // before count_ is advanced.
  size_t index = (count_[0] >> 3) & 0x3F;
  uint64_t bits = (uint64_t(count_[1]) << 32 | count_[0]) + uint64_t(length) * 8;
  count_[0] = static_cast<uint32_t>(bits);
  count_[1] = static_cast<uint32_t>(bits >> 32);

  size_t done = 0;
  size_t space = 64 - index;
  // Once the input fills the buffer, that block is processed first and further full blocks are
  // read straight from the input. Otherwise done stays 0 and the input is only appended.
  if (length >= space) {
    std::memcpy(buffer_ + index, input, space);
    Transform(buffer_);
    for (done = space; done + 64 <= length; done += 64) Transform(input + done);
    index = 0;
  }
  // Fewer than 64 bytes remain here; with zero length the input pointer is not read.
  if (length > done) std::memcpy(buffer_ + index, input + done, length - done);
}

void CMD5Checksum::FinalBytes(uint8_t digest[16]) {
  uint8_t bits[8];
  // The length is saved before padding, because Update counts the padding bytes too.
  WriteLittleEndian(count_[0], bits);
  WriteLittleEndian(count_[1], bits + 4);
  size_t index = (count_[0] >> 3) & 0x3F;
  // Pads to 56 modulo 64, leaving 8 bytes for the length. A 3-byte message gets 53 (3 + 53 + 8 =
  // 64); at index 60 the length no longer fits, so 60 are added and a second block is filled. At
  // least one byte is always added, for the 0x80 marker.
  size_t padding = index < 56 ? 56 - index : 120 - index;
  static const uint8_t kPadding[64] = {0x80};
  Update(kPadding, padding);
  Update(bits, 8);
  for (int i = 0; i < 4; ++i) WriteLittleEndian(md5_[i], digest + 4 * i);
}

std::string CMD5Checksum::Final() {
  uint8_t digest[16];
  FinalBytes(digest);
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : digest) {
    // High half first, so the byte 0x0A becomes "0a" and the text always has 32 characters.
    text += kHex[byte >> 4];
    text += kHex[byte & 0x0F];
  }
  return text;
}

std::string MD5OfBuffer(const void* bytes, size_t length) {
  CMD5Checksum checksum;
  checksum.Update(bytes, length);
  return checksum.Final();
}
