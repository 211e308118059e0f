#pragma once
// The texts that the web server and the desktop scanning client must hold alike: the key text
// and suffix of the session handshake and the format of the page-upload proof. Each has a
// built-in value that a site may replace in the machine's settings file (key
// "Software\Varnex\Scanning", values "HandshakeKey", "HandshakeSuffix", "UploadProofFormat"),
// so that both programs of one installation read the same texts.

#include <string>

struct ScanPeerSettings {
  std::string handshakeKey;       // 16 characters by default
  std::string handshakeSuffix;    // 15 characters by default
  std::string uploadProofFormat;  // 27 characters by default: one "%s" (session id), then one "%d" (page)

  // The settings file's values over the built-in ones. A proof format that does not hold
  // exactly one "%s" followed by one "%d" (and no other "%") is refused with a line on
  // standard error and the built-in one is used, so that the text never acts as more than a
  // template.
  static ScanPeerSettings Load();
  static ScanPeerSettings BuiltIn();
};

// The proof format with the session id and the page number put in.
std::string FormatUploadProofText(const std::string& format, const std::string& sessionId, int pageId);
// The upload proof: MD5 of the formatted text as 32 lower-case hexadecimal digits.
std::string UploadProof(const ScanPeerSettings& settings, const std::string& sessionId, int pageId);
// True when the format holds "%s" then "%d" and no other "%".
bool IsUploadProofFormat(const std::string& format);
