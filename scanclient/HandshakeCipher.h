#pragma once
// The client's half of the session handshake: the proof that the web server's page made with
// EncryptString is decoded and decrypted back to the start token and the suffix.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The decrypted proof may hold at most this many UTF-16 units.
inline constexpr size_t kProofBufferUnits = 1000;

// Standard Base64 ("A"-"Z", "a"-"z", "0"-"9", "+", "/"): every other character, "=" and line
// ends included, is skipped; decoding stops at a zero character or the end of the text; a
// final partial group gives the whole bytes its bits fill. Nothing when the result would not
// fit in capacity bytes.
std::optional<std::string> Base64Decode(std::string_view text, size_t capacity);

// 1 with the plain text in out; 0 (out empty) when the proof is empty, does not fit the
// buffer of kProofBufferUnits units, or cannot be decrypted.
int DecryptString(const std::string& proof, std::string& out, const std::string& keyText);
