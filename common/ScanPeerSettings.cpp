/*
 * Reads three texts from a registry key under HKEY_LOCAL_MACHINE, each with its own fallback to
 * the built-in one, and turns the proof format into an MD5 proof. Load accepts a format only after
 * IsUploadProofFormat has passed it. The placeholders are filled by plain text replacement, not by
 * printf, so a format cannot read arguments that were not given.
 */
#include "ScanPeerSettings.h"

#include <iostream>

#include "CMD5Checksum.h"
#include "CRegistryKey.h"

namespace {

constexpr char kKey[] = "Software\\Varnex\\Scanning";
constexpr char kDefaultHandshakeKey[] = "VarnexScanKey#16";
constexpr char kDefaultHandshakeSuffix[] = "@varnex-client!";
constexpr char kDefaultProofFormat[] = "vlr-upload:%s:page:%d:proof";

// A key that does not open and an empty value both give builtIn, so a site cannot set a text to
// empty.
std::string ReadSetting(const char* name, const std::string& builtIn) {
  CRegistryKey key;
  key.root = HKEY_LOCAL_MACHINE;
  if (!key.OpenSubKey(kKey, false)) return builtIn;
  std::string value = key.ReadString(name, builtIn);
  return value.empty() ? builtIn : value;
}

}  // namespace

ScanPeerSettings ScanPeerSettings::BuiltIn() {
  // Follows the order of the struct's fields; all three are strings, so a swap would still
  // compile.
  return {kDefaultHandshakeKey, kDefaultHandshakeSuffix, kDefaultProofFormat};
}

ScanPeerSettings ScanPeerSettings::Load() {
  ScanPeerSettings settings = BuiltIn();
  settings.handshakeKey = ReadSetting("HandshakeKey", settings.handshakeKey);
  settings.handshakeSuffix = ReadSetting("HandshakeSuffix", settings.handshakeSuffix);
  std::string format = ReadSetting("UploadProofFormat", settings.uploadProofFormat);
  if (IsUploadProofFormat(format))
    settings.uploadProofFormat = format;
  else
    std::cerr << "UploadProofFormat must hold one %s and then one %d and no other %; the built-in format is used\n";
  return settings;
}

bool IsUploadProofFormat(const std::string& format) {
  size_t text = format.find("%s");
  size_t number = format.find("%d");
  if (text == std::string::npos || number == std::string::npos || number < text) return false;
  size_t percents = 0;
  for (char c : format) percents += c == '%';
  // The two "%" counted must be those of the "%s" and "%d" found above: "%s:%d%%" holds four and
  // is refused.
  return percents == 2;
}

std::string FormatUploadProofText(const std::string& format, const std::string& sessionId, int pageId) {
  std::string out = format;
  size_t text = out.find("%s");
  if (text == std::string::npos) return out;
  out.replace(text, 2, sessionId);
  // The search starts behind the inserted id, so a "%d" within the id stays. "a:%s:%d" with id
  // "x%d" and page 7 is searched from 2 + 3 = 5 and gives "a:x%d:7".
  size_t number = out.find("%d", text + sessionId.size());
  if (number != std::string::npos) out.replace(number, 2, std::to_string(pageId));
  return out;
}

std::string UploadProof(const ScanPeerSettings& settings, const std::string& sessionId, int pageId) {
  std::string text = FormatUploadProofText(settings.uploadProofFormat, sessionId, pageId);
  return MD5OfBuffer(text.data(), text.size());
}
