/*
 * Checks the texts two scan peers must share: the built-in ones, those a site sets for itself, and
 * the upload proof, an MD5 over a template filled with a session id and a number. The fixture
 * redirects the machine settings to a file in a temporary folder, where Set stores values that
 * ScanPeerSettings::Load then reads.
 */
#include <common/CSettingsFile.h>
#include <common/ScanPeerSettings.h>
#include <gtest/gtest.h>

#include <tests/support/TempFolder.h>

namespace {

constexpr char kSessionId[] = "0F8B4E2A-1C3D-4E5F-8A9B-0C1D2E3F4A5B";

class ScanPeerSettingsTest : public ::testing::Test {
 protected:
  // Loads before it saves, so that values set by earlier calls stay in the file. A failed
  // assertion leaves just this helper, and the test goes on.
  void Set(const std::string& name, const std::string& value) {
    CSettingsFile machine(MachineSettingsPath());
    ASSERT_TRUE(machine.Load());
    machine.SetValue("Software\\Varnex\\Scanning", name, {REG_SZ, value});
    ASSERT_TRUE(machine.Save());
  }

  TempFolder folder_;
  // Uses folder_, which must therefore be declared first.
  ScopedEnv machine_{"VARN_MACHINE_SETTINGS", folder_.Path() + "/machine.ini"};
};

TEST_F(ScanPeerSettingsTest, BuiltInTextsHaveTheLengthsBothPeersExpect) {
  ScanPeerSettings settings = ScanPeerSettings::Load();
  EXPECT_EQ(settings.handshakeKey.size(), 16u);
  EXPECT_EQ(settings.handshakeSuffix.size(), 15u);
  // The 27 characters are those of the template itself, with "%s" and "%d" not yet filled in.
  EXPECT_EQ(settings.uploadProofFormat.size(), 27u);
  EXPECT_TRUE(IsUploadProofFormat(settings.uploadProofFormat));
}

TEST_F(ScanPeerSettingsTest, TheProofIsTheMd5OfTheFormattedText) {
  // Digests computed with Python's hashlib.
  EXPECT_EQ(UploadProof(ScanPeerSettings::BuiltIn(), kSessionId, 12), "c09efb3d932ee973d64f37655c595c1a");
  ScanPeerSettings site = ScanPeerSettings::BuiltIn();
  site.uploadProofFormat = "site:%s#%d";
  EXPECT_EQ(FormatUploadProofText(site.uploadProofFormat, kSessionId, 7), std::string("site:") + kSessionId + "#7");
}

TEST_F(ScanPeerSettingsTest, ASiteSetsItsOwnTexts) {
  Set("HandshakeKey", "SiteKey-16-chars");
  Set("HandshakeSuffix", "site-suffix-15c");
  Set("UploadProofFormat", "site:%s#%d");
  ScanPeerSettings settings = ScanPeerSettings::Load();
  EXPECT_EQ(settings.handshakeKey, "SiteKey-16-chars");
  EXPECT_EQ(settings.handshakeSuffix, "site-suffix-15c");
  EXPECT_EQ(settings.uploadProofFormat, "site:%s#%d");
}

TEST_F(ScanPeerSettingsTest, AProofFormatThatIsMoreThanATemplateIsRefused) {
  // Accepted is one "%s" followed by one "%d" with no other percent sign, not even an escaped one.
  // More or swapped fields would not fit the two arguments given.
  const struct {
    const char* format;
    bool accepted;
  } cases[] = {
      {"a%sb%dc", true}, {"%d%s", false},   {"%s", false},       {"%d", false},
      {"%s%d%n", false}, {"%s%%%d", false}, {"%s %d %s", false}, {"plain", false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.format);
    EXPECT_EQ(IsUploadProofFormat(each.format), each.accepted);
  }
  Set("UploadProofFormat", "%s%n%d");
  // A refused format does not make Load fail; the built-in one takes its place.
  EXPECT_EQ(ScanPeerSettings::Load().uploadProofFormat, ScanPeerSettings::BuiltIn().uploadProofFormat);
}

}  // namespace
