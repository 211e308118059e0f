/*
 * Feeds hand-written request bodies to MultipartParser::parse and checks both the returned files
 * and what is left on disk. The fixture makes a spool folder for each test, so counting its
 * entries shows whether a refused body or a released result cleaned up after itself. Tables of
 * cases run through one loop, with SCOPED_TRACE naming the row that failed. The last test calls
 * headerParameter directly and needs no folder.
 */
#include <webui/web/MultipartParser.h>

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace webui {
namespace {

namespace fs = std::filesystem;

// In a body the boundary follows two dashes: "--XyZ" opens a part and "--XyZ--" ends the body.
constexpr const char* kType = "multipart/form-data; boundary=XyZ";

// Binary mode keeps CR LF and zero bytes as they were stored. A file that cannot be opened reads
// as an empty string, not as an error.
std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MultipartParserTest : public ::testing::Test {
 protected:
  MultipartParserTest() { fs::create_directories(folder_); }
  ~MultipartParserTest() override { fs::remove_all(folder_); }
  std::size_t spoolCount() const {
    // Walks the folder to its end, counting entries. The folder must exist, since
    // directory_iterator throws otherwise.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }
  // The process id keeps test processes that run side by side apart. Tests of one process share
  // the path in turn, which is why the destructor removes the folder.
  fs::path folder_ = fs::temp_directory_path() / ("webui_multipart_" + std::to_string(::getpid()));
};

TEST_F(MultipartParserTest, FilePartsAreSpooledWithTheirNamesAndTypes) {
  std::string body =
      "preamble\r\n--XyZ\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nnot a file\r\n"
      "--XyZ\r\ncontent-disposition: form-data; name=\"data\"; filename=\"a;b %22q%22.txt\"\r\n"
      "Content-Type: text/plain\r\n\r\nline 1\r\n--XyA line\r\n"
      "--XyZ\r\nContent-Disposition: form-data; name=\"data\"; filename=\"../../x<script>.bin\"\r\n\r\n" +
      std::string("\0\1\2", 3) +
      "\r\n--XyZ\r\nContent-Disposition: form-data; name=\"data\"; filename=\"\"\r\n\r\n\r\n"
      "--XyZ--\r\nepilogue";
  auto files = MultipartParser::parse(body, kType, folder_);
  ASSERT_TRUE(files);
  // Four parts go in and two files come out: the "note" part has no filename, and the last part
  // has an empty one, which is how browsers send a file input left blank.
  ASSERT_EQ(files->size(), 2u);
  EXPECT_EQ((*files)[0].clientFileName(), "a;b \"q\".txt");
  EXPECT_EQ((*files)[0].contentType(), "text/plain");
  // "\r\n--XyA" matches the delimiter up to its last letter and must stay in the content, while
  // the CR LF before the real delimiter belongs to the delimiter and is not stored.
  EXPECT_EQ(contentOf((*files)[0].spoolFileName()), "line 1\r\n--XyA line");
  EXPECT_EQ((*files)[1].clientFileName(), "../../x<script>.bin");
  // The length is given because the content starts with a zero byte, at which a plain C string
  // would end.
  EXPECT_EQ(contentOf((*files)[1].spoolFileName()), std::string("\0\1\2", 3));
  for (const auto& file : *files) {
    SCOPED_TRACE(file.spoolFileName());
    // The second client name climbs out with "../../", yet its spool file must lie directly in the
    // folder: the client's name has no say in the path.
    EXPECT_EQ(fs::path(file.spoolFileName()).parent_path(), folder_);
    EXPECT_EQ(fs::status(file.spoolFileName()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
  }
}

TEST_F(MultipartParserTest, MalformedBodiesAreRefusedWholeAndLeaveNoSpoolFiles) {
  // A complete part, CR LF included, so that each row below adds or leaves out just the piece that
  // makes the body invalid.
  const std::string part = "--XyZ\r\nContent-Disposition: form-data; name=\"data\"; filename=\"a.txt\"\r\n\r\nabc\r\n";
  struct Case {
    const char* name;
    std::string body;
    std::string type;
  };
  const Case cases[] = {
      {"no closing delimiter", part, kType},
      {"no boundary in the type", part + "--XyZ--", "multipart/form-data"},
      {"another content type", part + "--XyZ--", "application/x-www-form-urlencoded; boundary=XyZ"},
      {"no delimiter at all", "abc", kType},
      {"headers never end", "--XyZ\r\nContent-Disposition: form-data; filename=\"a\"\r\n", kType},
      {"junk after a delimiter", part + "--XyZjunk", kType},
      {"a good part then a broken one", part + "--XyZ\r\nContent-Disposition: form-data; filename=\"b\"\r\n\r\nno end",
       kType},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(MultipartParser::parse(c.body, c.type, folder_));
    // Counted after each row, so a leftover is blamed on the body that caused it. In the last row
    // the first part is already complete when the second fails, and its file must go too.
    EXPECT_EQ(spoolCount(), 0u);
  }
}

// File names as browsers write them (HTML's multipart/form-data encoding): only the quote,
// CR and LF come escaped, as %22, %0D and %0A; a backslash is just a backslash (Windows paths).
TEST_F(MultipartParserTest, FileNamesAreReadAsBrowsersWriteThem) {
  struct Case {
    const char* written;
    std::string name;
  };
  // In the third row the closing quote comes right after a backslash and still ends the value.
  // "%25" and "%41" stay as written, because they are not among the three escapes.
  const Case cases[] = {
      {"plain.txt", "plain.txt"},
      {"C:\\Users\\ana\\scan 1.pdf", "C:\\Users\\ana\\scan 1.pdf"},
      {"ends in a backslash\\", "ends in a backslash\\"},
      {"say %22hi%22.txt", "say \"hi\".txt"},
      {"two%0D%0Alines.txt", "two\r\nlines.txt"},
      {"100%25 %41 %zz.txt", "100%25 %41 %zz.txt"},
      {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x84.txt", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x84.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    std::string body = "--XyZ\r\nContent-Disposition: form-data; name=\"data\"; filename=\"" + std::string(c.written) +
                       "\"\r\nContent-Type: text/plain\r\n\r\nx\r\n--XyZ--";
    auto files = MultipartParser::parse(body, kType, folder_);
    ASSERT_TRUE(files);
    ASSERT_EQ(files->size(), 1u);
    EXPECT_EQ((*files)[0].clientFileName(), c.name);
    EXPECT_EQ(contentOf((*files)[0].spoolFileName()), "x");
  }
}

TEST_F(MultipartParserTest, NamesAndTextFieldsThatAreNotUtf8RefuseTheBody) {
  auto field = [](const std::string& disposition, const std::string& value) {
    return "--XyZ\r\nContent-Disposition: form-data; " + disposition + "\r\n\r\n" + value + "\r\n";
  };
  // The 0xFF byte is never valid in UTF-8. This part is also in the accepted first row, so file
  // contents are exempt from the check that names and text fields go through.
  const std::string file = field("name=\"data\"; filename=\"a.txt\"", "\xFF binary content is no text");
  struct Case {
    const char* name;
    std::string body;
    std::optional<MultipartParser::Refusal> refusal;
  };
  // 0xE9 is a whole letter in Latin-1 but opens a three-byte sequence in UTF-8. "\xE2\x82" is such
  // a sequence without its third byte.
  const Case cases[] = {
      {"UTF-8 names and text", field("name=\"n\xC3\xA9\"", "caf\xC3\xA9") + file + "--XyZ--", std::nullopt},
      {"a file name in Latin-1", field("name=\"data\"; filename=\"caf\xE9.txt\"", "x") + "--XyZ--",
       MultipartParser::Refusal::NotUtf8},
      {"a text field in Latin-1", field("name=\"note\"", "caf\xE9") + file + "--XyZ--",
       MultipartParser::Refusal::NotUtf8},
      {"a field name cut short", file + field("name=\"\xE2\x82\"", "v") + "--XyZ--", MultipartParser::Refusal::NotUtf8},
      {"no closing delimiter", file, MultipartParser::Refusal::Malformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as Malformed, so a NotUtf8 row can pass only if parse writes the reason.
    MultipartParser::Refusal why = MultipartParser::Refusal::Malformed;
    auto files = MultipartParser::parse(c.body, kType, folder_, &why);
    EXPECT_EQ(files.has_value(), !c.refusal);
    if (c.refusal) {
      EXPECT_EQ(why, *c.refusal);
    }
    // An accepted result still holds its spool file, so it is released before counting.
    files.reset();
    EXPECT_EQ(spoolCount(), 0u);
  }
}

TEST_F(MultipartParserTest, SpoolFilesGoWithTheLastCopyUnlessStolen) {
  std::string kept;
  std::string dropped;
  {
    auto files = MultipartParser::parse(
        "--XyZ\r\nContent-Disposition: form-data; name=\"d\"; filename=\"k\"\r\n\r\nk\r\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"d\"; filename=\"d\"\r\n\r\nd\r\n--XyZ--",
        kType, folder_);
    ASSERT_TRUE(files);
    ASSERT_EQ(files->size(), 2u);
    (*files)[0].stealSpoolFile();
    // The path can still be asked for after stealing; only the deletion is called off.
    kept = (*files)[0].spoolFileName();
    dropped = (*files)[1].spoolFileName();
    Http::UploadedFile copy = (*files)[1];
    files.reset();
    EXPECT_TRUE(fs::exists(dropped));  // a copy still holds it
  }
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_FALSE(fs::exists(dropped));
}

TEST(MultipartHeaderTest, ParametersAreReadWithQuotesAndEscapes) {
  struct Case {
    const char* value;
    const char* name;
    std::optional<std::string> expected;
  };
  // An unquoted value keeps its inner space, "b c". A "filename=" inside the quoted name is text,
  // not a parameter, and "filename*" does not answer to "filename".
  const Case cases[] = {
      {"form-data; name=\"a\"; filename=\"x.txt\"", "filename", "x.txt"},
      {"form-data; name=\"a\"; filename=\"x.txt\"", "name", "a"},
      {"form-data; name=a; filename=b c", "filename", "b c"},
      {"form-data; name=\"a;filename=evil\"", "filename", std::nullopt},
      {"form-data; filename*=UTF-8''x", "filename", std::nullopt},
      {"form-data", "name", std::nullopt},
      {"multipart/form-data; boundary=\"quoted b\"", "boundary", "quoted b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(MultipartParser::headerParameter(c.value, c.name), c.expected);
  }
}

}  // namespace
}  // namespace webui
