/*
 * Checks the reading of version information from the running program, from files that have none
 * and from blocks put together here. BlockBuilder writes each entry as a hex path and a hex value,
 * with Translation and FixedInfo supplying the binary values, and CreateFromBlock reads the result
 * back. Which language's strings are chosen depends on the locale variables, so the tests set
 * these through ScopedEnv before loading. The last test checks the mapping from those variables to
 * a language number by itself.
 */
#include <common/CFileVersionInfo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <tests/support/TempFolder.h>

namespace {

std::string Hex(const std::string& bytes) {
  std::string out;
  char digits[3];
  // The unsigned type prevents sign extension: a negative char would print as FFFFFFF1 and be cut
  // to "FF" instead of giving "F1".
  for (unsigned char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", c);
    out += digits;
  }
  return out;
}

// A version block in the format of the build's generator.
class BlockBuilder {
 public:
  BlockBuilder& Add(const std::string& path, const std::string& value) {
    // The path "\" with a single zero byte as its value adds ";5C:00".
    block_ += ";" + Hex(path) + ":" + Hex(value);
    return *this;
  }
  BlockBuilder& Text(const std::string& translation, const std::string& name, const std::string& value) {
    return Add("\\StringFileInfo\\" + translation + "\\" + name, value);
  }
  // The zero byte ends the block and the text after it must be ignored. It is built with a count
  // because a literal would stop at it.
  std::string Build() const { return block_ + std::string(1, '\0') + "trailing bytes"; }

 private:
  std::string block_ = "VARNVER1";
};

// Both numbers are stored low byte first: language 0x0C0A with code page 1200 (0x04B0) gives 0A 0C
// B0 04.
std::string Translation(uint16_t language, uint16_t codePage) {
  return {static_cast<char>(language & 0xFF), static_cast<char>(language >> 8), static_cast<char>(codePage & 0xFF),
          static_cast<char>(codePage >> 8)};
}

// Zeros apart from the signature. The length is free so that blocks of a wrong size can be made,
// and the copy is limited to it.
std::string FixedInfo(size_t length) {
  std::string bytes(length, '\0');
  const uint32_t signature = 0xFEEF04BD;
  std::memcpy(bytes.data(), &signature, std::min<size_t>(4, length));
  return bytes;
}

class CFileVersionInfoTest : public ::testing::Test {
 protected:
  // Set for each test, so that the strings chosen do not depend on the locale of the machine.
  ScopedEnv language_{"LC_ALL", "es_ES.UTF-8"};
};

TEST_F(CFileVersionInfoTest, ReadsTheProgramsOwnBlock) {
  CFileVersionInfo info;
  ASSERT_TRUE(info.CreateForModule());
  EXPECT_EQ(info.GetFileVersion(), VARN_TEST_PROJECT_VERSION);
  EXPECT_EQ(info.product_version, VARN_TEST_PROJECT_VERSION);
  EXPECT_EQ(info.file_description, "Utility library tests");
  EXPECT_EQ(info.internal_name, "common_tests");
  EXPECT_EQ(info.orig_file_name, "common_tests");
  EXPECT_FALSE(info.company_name.empty());
  EXPECT_FALSE(info.product_name.empty());
  EXPECT_FALSE(info.legal_notice.empty());
  EXPECT_TRUE(info.comments.empty());
  EXPECT_EQ(info.file_info.dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(info.file_info.dwStrucVersion, 0x00010000u);
  EXPECT_EQ(info.file_info.dwFileType, 1u);
  EXPECT_EQ(info.file_info.dwFileVersionMS, info.file_info.dwProductVersionMS);
  // The upper word of MS is the first part, its lower word the second, and the upper word of LS
  // the third. Five characters hold three one-digit parts, as in "1.2.3".
  EXPECT_EQ(std::to_string(info.file_info.dwFileVersionMS >> 16) + "." +
                std::to_string(info.file_info.dwFileVersionMS & 0xFFFF) + "." +
                std::to_string(info.file_info.dwFileVersionLS >> 16),
            std::string(VARN_TEST_PROJECT_VERSION).substr(0, 5));
}

TEST_F(CFileVersionInfoTest, FilesWithoutABlockGiveFalseAndReset) {
  TempFolder temp;
  CFileVersionInfo info;
  // Loading a good block first gives the failing Create something to clear.
  ASSERT_TRUE(info.CreateForModule());
  for (const std::string& path : {temp.Write("text.txt", "not an ELF file at all, just text"),
                                  (temp / "missing").string(), std::string("/bin/sh"), temp.Path()}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(info.Create(path));
    EXPECT_EQ(info.file_version, "");
    EXPECT_EQ(info.file_info.dwSignature, 0u);
  }
  // Refused in turn: another signature, an odd number of hex digits, and characters that are not
  // hex.
  EXPECT_FALSE(info.CreateFromBlock("VARNVER2;5C:00"));
  EXPECT_FALSE(info.CreateFromBlock("VARNVER1;5C:0"));
  EXPECT_FALSE(info.CreateFromBlock("VARNVER1;ZZ:00"));
}

// The order of preference is the exact language, the same primary language, neutral, English, and
// then the first entry. The primary language is the low ten bits: 0x0C0A and 0x040A both give
// 0x0A, and 0x0809 gives 0x09 for English.
TEST_F(CFileVersionInfoTest, ChoosesTheTranslation) {
  struct Case {
    const char* name;
    const char* locale;
    std::vector<std::pair<uint16_t, const char*>> entries;  // language, text
    const char* chosen;
  } cases[] = {
      {"only another language", "es_ES.UTF-8", {{0x0407, "deutsch"}}, "deutsch"},
      {"exact language", "es_ES.UTF-8", {{0x0409, "english"}, {0x0C0A, "espanol"}}, "espanol"},
      {"primary language", "es_ES.UTF-8", {{0x0409, "english"}, {0x040A, "tradicional"}}, "tradicional"},
      {"neutral before English", "fr_FR.UTF-8", {{0x0409, "english"}, {0x0000, "neutral"}}, "neutral"},
      {"English before the first", "fr_FR.UTF-8", {{0x0407, "deutsch"}, {0x0809, "british"}}, "british"},
      {"unknown language is US English", "C.UTF-8", {{0x0C0A, "espanol"}, {0x0409, "english"}}, "english"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the fixture's locale for this case, and must be set before the block is read.
    ScopedEnv locale("LC_ALL", c.locale);
    BlockBuilder builder;
    std::string translations;
    for (const auto& [language, text] : c.entries) {
      translations += Translation(language, 1200);
      char id[9];
      // Eight digits and the terminator. 04B0 is 1200 in hex and has to agree with the code page
      // in the translation entry, as the two together name the string table.
      std::snprintf(id, sizeof id, "%04X04B0", language);
      builder.Text(id, "FileVersion", text);
    }
    // All the pairs go into one value, four bytes each, in the order of the entries; that order
    // decides which one is first.
    builder.Add("\\VarFileInfo\\Translation", translations);
    CFileVersionInfo info;
    ASSERT_TRUE(info.CreateFromBlock(builder.Build()));
    EXPECT_EQ(info.GetFileVersion(), c.chosen);
  }
}

TEST_F(CFileVersionInfoTest, FixedInfoOfAnotherLengthIsIgnored) {
  // The fixed structure is 13 fields of 4 bytes, 52 in all. Any other length leaves it zeroed, but
  // the strings of the same block are still read.
  for (size_t length : {51u, 52u, 53u}) {
    SCOPED_TRACE(length);
    std::string block = BlockBuilder()
                            .Add("\\", FixedInfo(length))
                            .Add("\\VarFileInfo\\Translation", Translation(0x0C0A, 1200))
                            .Text("0C0A04B0", "CompanyName", "Empresa")
                            .Text("0C0A04B0", "SpecialBuild", std::string("especial\0x", 10))
                            .Build();
    CFileVersionInfo info;
    ASSERT_TRUE(info.CreateFromBlock(block));
    EXPECT_EQ(info.file_info.dwSignature, length == 52 ? 0xFEEF04BDu : 0u);
    EXPECT_EQ(info.company_name, "Empresa");
    // The stored value has ten bytes, with a zero after "especial"; the text ends at that zero and
    // the "x" is dropped.
    EXPECT_EQ(info.special_build, "especial");
  }
}

// LC_ALL comes before LC_MESSAGES and that before LANG, with empty ones skipped. "est_EE" shows
// that the whole language code is compared, since its first two letters would match Spanish.
// Unknown languages fall back to US English.
TEST(GetUserDefaultLangID, FromTheEnvironment) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    uint16_t id;
  } cases[] = {
      {"es_ES.UTF-8", "", "", 0x0C0A},
      {"", "fr_FR", "", 0x040C},
      {"", "", "de_DE.UTF-8", 0x0407},
      {"", "", "it", 0x0410},
      {"", "", "pt_BR.UTF-8", 0x0416},
      {"", "", "pt_PT", 0x0816},
      {"", "", "ca_ES@valencia", 0x0403},
      {"", "", "en_GB.UTF-8", 0x0409},
      {"", "", "C", 0x0409},
      {"", "", "", 0x0409},
      {"", "", "est_EE", 0x0409},
      {"", "de_DE", "es_ES", 0x0407},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll) + "|" + c.lcMessages + "|" + c.lang);
    // All three are set in every case, so a value from the surrounding environment cannot decide
    // the result.
    ScopedEnv all("LC_ALL", c.lcAll), messages("LC_MESSAGES", c.lcMessages), lang("LANG", c.lang);
    EXPECT_EQ(GetUserDefaultLangID(), c.id);
  }
}

}  // namespace
