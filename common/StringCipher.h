#pragma once
// The string cipher of the scanning handshake: the UTF-16LE bytes of a text, RC4-encrypted with
// a key made from the MD5 of the pass phrase, as Base64 with CR LF after every 76 characters.
// The key, RC4 and Base64 steps are separate so that the decrypting side can reuse them.

#include <array>
#include <cstdint>
#include <string>

// Stands for the cryptographic provider handle; the cipher needs no outside provider.
using CryptProviderHandle = uintptr_t;

// 1 when a context was acquired (always, here).
int AcquireCryptContext(CryptProviderHandle& provider);

// 1 with the cipher text in out; 0 with out empty when the text is too long (the Base64 text
// is limited to 16383 characters, so at most 5985 UTF-16 units). An empty text gives 1 and "".
int EncryptString(const std::string& text, std::string& out, const std::string& passPhrase);

// The 16-byte RC4 key: the first 5 bytes of the MD5 of the pass phrase's UTF-16LE bytes,
// then 11 zero bytes (the 40-bit default key of the former provider).
std::array<uint8_t, 16> DeriveCipherKey(const std::string& passPhrase);

// Encrypts or decrypts the bytes in place.
void Rc4Transform(const std::array<uint8_t, 16>& key, std::string& bytes);

// Standard Base64 with "=" padding and CR LF after every 19 whole 3-byte groups (76
// characters); the text does not end with CR LF unless the whole groups fill their last line
// exactly and a partial group follows or nothing does.
std::string Base64EncodeLines(const std::string& bytes);

// The file of the cipher's step lines, below the log folder.
std::string CipherLogPath();
