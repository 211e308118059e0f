// The file transfer output module against the vsftpd of the "ftp" fixture: the connection
// test in both modes and its failures with libcurl's texts, a test export that delivers a
// batch's documents under the destination names and through the filters, a failed delivery
// in the report, the password sealed in the configuration text, and the e-invoice converter
// that says it makes nothing.

#include "BatchTestSupport.h"

#include <core/output/FtpClient.h>
#include <core/output/OutputComponentFactory.h>
#include <core/output/ShippedComponents.h>
#include <core/output/qmv_conv_facturae.h>
#include <core/output/varn_out_ftp.h>

#include <cstdlib>
#include <fstream>
#include <map>

namespace {

// The fixture's server as its start script wrote it.
struct FtpFixture {
  // The server's root as a path on the local disk, which lets the tests look at delivered files
  // without a transfer.
  std::string root;
  long port = 0;
  std::string user, password;

  // Each value is the first line of a file of its own. An unset variable or a file that cannot be
  // opened gives an empty string, not an error.
  static std::string Read(const std::string& name) {
    const char* dir = std::getenv("VARN_TEST_FTP_DIR");
    std::ifstream in(std::string(dir ? dir : "") + "/" + name);
    std::string line;
    std::getline(in, line);
    return line;
  }
  static FtpFixture Load() {
    // atol turns an empty or unreadable port into 0, which SetUp then reports as a missing
    // fixture.
    return {Read("root_path"), std::atol(Read("port").c_str()), Read("user"), Read("password")};
  }
};

// Every file below `folder`, by its path relative to it, with its bytes.
std::map<std::string, std::string> FilesBelow(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  // The directory iterator would throw on a missing folder. An empty map lets a delivery that
  // wrote nothing fail in the caller's comparison instead.
  if (!std::filesystem::exists(folder)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[std::filesystem::relative(entry.path(), folder).string()] = ReadWholeFile(entry.path().string());
  return files;
}

// The map hands its names over sorted by byte, and the expected lists are written in that order:
// "doc.png" comes before "doc_1.png" because '.' sorts before '_'.
std::vector<std::string> Keys(const std::map<std::string, std::string>& files) {
  std::vector<std::string> keys;
  for (const auto& [name, bytes] : files) keys.push_back(name);
  return keys;
}

class FtpOutputTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    ftp_ = FtpFixture::Load();
    // A fatal failure in SetUp keeps the test body from running, so no test tries to log in on
    // port 0.
    ASSERT_GT(ftp_.port, 0) << "the ftp fixture wrote no port";
    // Each test writes below a folder of its own on the shared server.
    area_ = std::filesystem::path(folder_.Path()).filename().string();
  }
  void TearDown() override {
    // Deliveries land under the server's root and are removed there. A folder that was never made
    // is no error for remove_all.
    std::filesystem::remove_all(std::filesystem::path(ftp_.root) / area_);
    BatchTest::TearDown();
  }
  // The disk's view of the server folder "/" + area_: tests give the module the server path and
  // look for the result here.
  std::filesystem::path Delivered() const { return std::filesystem::path(ftp_.root) / area_; }

  // The fields are filled by position: host, user, password, port, passive. Reordering them in
  // FtpClient::Server could swap user and password without a compile error.
  FtpClient::Server Server(bool passive) const { return {"127.0.0.1", ftp_.user, ftp_.password, ftp_.port, passive}; }

  // The job's chain: one file transfer module below the root with these parameters.
  void LinkFtpModule(const std::map<std::string, std::string>& parameters) {
    // Replaces the job's output modules with a single one and saves the job, so a test can call
    // this again with other parameters. The assertions leave only this helper; the calling test
    // goes on after a failure.
    C_Varnex_Job job(*client_, 0);
    ASSERT_TRUE(job.Load(kJob, "", 0, 0));
    job.output_modules.clear();
    ASSERT_EQ(job.AddOutputModule("", ShippedComponents::kFtpProgId, "Servidor FTP", nullptr), 1)
        << job.GetModuleError();
    varn_out_ftp module(*client_);
    // The configuration the job gave the new module is loaded first and the parameters are laid
    // over it, so whatever a test does not name keeps its value.
    module.LoadConfiguration(job.output_modules[0].config);
    for (const auto& [name, value] : parameters) module.SetParameter(name, value);
    job.output_modules[0].config = module.GetConfiguration();
    ASSERT_TRUE(job.Save(0));
  }

  // Parameters are text, the port and the mode included. "pasive" is the key the module reads, so
  // its spelling must stay.
  std::map<std::string, std::string> Account(bool passive) const {
    return {{"host", "127.0.0.1"},
            {"port", std::to_string(ftp_.port)},
            {"pasive", passive ? "true" : "false"},
            {"username", ftp_.user},
            {"password", ftp_.password}};
  }

  // Batch "Lote 1": a document of two pages, one of one page and one of one page with a
  // validation error.
  void CreateMixedBatch() {
    C_Varnex_Batch batch(*client_, 0, nullptr);
    ASSERT_TRUE(batch.Load(kJob, "Lote 1", 0, 0, "created")) << batch.GetLastErrorText();
    const std::string first = MakePageImage("first.png", "ONE", 300, 200);
    const std::string second = MakePageImage("second.png", "TWO", 300, 200);
    for (int pages : {2, 1, 1}) {
      varn_item* document = batch.StartNewDoc();
      document->set_FieldValue("doc_status", "manual_index", 0);
      // Each document begins with the first image, and the second image occurs only as page two of
      // the first document. Its bytes therefore identify that one page among the delivered files.
      for (int p = 0; p < pages; ++p) ASSERT_EQ(batch.AddElementToJob(0, p == 0 ? first : second, ""), 1);
      batch.EndLastDocument();
    }
    // Index 2 is the third document. This mark makes "docstatus=error" select it alone and
    // "docstatus=validated" the other two.
    batch.GetFS().get_item(2)->val_error = 1;
    ASSERT_TRUE(batch.Save(""));
    ASSERT_TRUE(batch.db_sync_batch());
    // The source bytes are kept because the delivered files are compared with them byte for byte,
    // which also shows that the pages were not encoded again.
    page_one_ = ReadWholeFile(first);
    page_two_ = ReadWholeFile(second);
  }

  // A test export of "Lote 1": its result and its report's text.
  std::pair<int, std::string> TestExport() {
    // The batch is loaded into a new object, so the export works from what was saved and not from
    // the object that built the batch.
    C_Varnex_Batch batch(*client_, 0, nullptr);
    EXPECT_TRUE(batch.Load(kJob, "Lote 1", 0, 1, ""));
    const int result = batch.ExportBatch(1, 0, nullptr, nullptr, nullptr);
    return {result, ReadWholeFile(batch.GetExportReportPath())};
  }

  FtpFixture ftp_;
  std::string area_;
  std::string page_one_, page_two_;
};

TEST_P(FtpOutputTest, TheConnectionTestLogsInInEitherModeAndFailsWithLibcurlsTexts) {
  struct Case {
    const char* name;
    bool passive;
    const char* password;  // null: the account's
    long port;             // 0: the fixture's; -1: port 0
    const char* error;
  } cases[] = {
      {"passive", true, nullptr, 0, ""},
      {"active", false, nullptr, 0, ""},
      {"wrong password", true, "not-the-password", 0, "Login denied"},
      {"closed port", true, nullptr, -1, "Couldn't connect to server"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the working account and changes at most one thing, so an error can
    // only come from that change.
    FtpClient::Server server = Server(c.passive);
    if (c.password) server.password = c.password;
    // 0 in the table already means the fixture's port, hence -1 to ask for port 0.
    if (c.port == -1) server.port = 0;
    FtpClient client;
    const int result = client.Connect(server);
    // Checks both directions: a success must come without an expected error, and a failure with
    // one.
    EXPECT_EQ(result == 0, std::string(c.error).empty()) << client.LastErrorText();
    EXPECT_EQ(client.LastErrorText(), c.error);
    EXPECT_EQ(client.LastErrorText().find(ftp_.password), std::string::npos);
    // Disconnecting must also succeed after a login or connection that failed.
    EXPECT_EQ(client.Disconnect(), 0);
  }
  // The module reads the port leniently and "true" alone means passive.
  for (auto [text, port] : std::vector<std::pair<const char*, long>>{{"21abc", 21}, {"abc", 0}, {" -7x", -7}, {"", 0}})
    EXPECT_EQ(varn_out_ftp::LenientNumber(text), port) << text;
  varn_out_ftp module(*client_);
  for (auto [text, passive] :
       std::vector<std::pair<const char*, bool>>{{"true", true}, {"false", false}, {"", false}, {"TRUE", false}}) {
    module.SetParameter("pasive", text);
    EXPECT_EQ(module.Server().passive, passive) << text;
  }
}

TEST_P(FtpOutputTest, ATestExportDeliversEachDocumentUnderItsNamesThroughTheFilters) {
  CreateMixedBatch();
  // The one batch is exported six times, with three filters in each of the two modes.
  for (bool passive : {true, false}) {
    struct Case {
      const char* filter;
      std::vector<std::string> files;
      std::vector<std::string> lines;
    } cases[] = {
        {"docstatus=any",
         {"any/Lote 1/doc.png", "any/Lote 1/doc_1.png", "any/Lote 1/doc_2.png", "any/Lote 1/doc_3.png"},
         {"Document 1 sent as ", "/any/Lote 1/doc_1.png, ", "Document 3 sent as ", "/any/Lote 1/doc_3.png",
          "3 documents delivered"}},
        {"docstatus=validated",
         {"validated/Lote 1/doc.png", "validated/Lote 1/doc_1.png", "validated/Lote 1/doc_2.png"},
         {"2 documents delivered"}},
        {"docstatus=error", {"error/Lote 1/doc.png"}, {"1 documents delivered"}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.filter) + (passive ? " passive" : " active"));
      const std::string mode = passive ? "passive" : "active";
      std::map<std::string, std::string> parameters = Account(passive);
      parameters["sourcefilters"] = c.filter;
      // Each mode has its own folder, so the names taken in the passive round do not shift the
      // numbering of the active one.
      parameters["MainPath"] = "/" + area_ + "/" + mode;
      // substr(10) drops "docstatus=", which is ten characters long: "docstatus=any" leaves "any",
      // and the folder becomes "any/Lote 1" once the batch name is filled in.
      parameters["Dir"] = std::string(c.filter).substr(10) + "/%batch_name%";
      parameters["File"] = "doc";
      parameters["Extension"] = "png";
      LinkFtpModule(parameters);
      const auto [result, report] = TestExport();
      EXPECT_EQ(result, 1) << report;
      const std::map<std::string, std::string> files = FilesBelow(Delivered() / mode);
      std::vector<std::string> expected;
      for (const std::string& file : c.files) expected.push_back(file);
      std::vector<std::string> got;
      // The folder of a mode still holds what the earlier filters delivered. rfind with position 0
      // is a test for the beginning of the path, so only this filter's files are compared.
      for (const std::string& file : Keys(files))
        if (file.rfind(std::string(c.filter).substr(10) + "/", 0) == 0) got.push_back(file);
      EXPECT_EQ(got, expected);
      for (const std::string& line : c.lines) EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
      EXPECT_EQ(report.find(ftp_.password), std::string::npos);
    }
    // Two pages numbered, the second document's name free, the third's numbered again.
    const std::map<std::string, std::string> files = FilesBelow(Delivered() / (passive ? "passive" : "active"));
    // Only doc_2.png can be told apart by its bytes, since the other three files all hold the
    // first image. Which document got which name is checked through the report lines above.
    EXPECT_EQ(files.at("any/Lote 1/doc_1.png"), page_one_);
    EXPECT_EQ(files.at("any/Lote 1/doc_2.png"), page_two_);
    EXPECT_EQ(files.at("any/Lote 1/doc.png"), page_one_);
    EXPECT_EQ(files.at("any/Lote 1/doc_3.png"), page_one_);
  }
}

TEST_P(FtpOutputTest, EmptyNamesKeepTheFilesOwnAndRelativeFoldersLieBelowTheLogin) {
  CreateBatch("Lote 1", 1, 1);
  std::map<std::string, std::string> parameters = Account(true);
  // The path has no leading slash, so it starts at the login folder, and its ".." must not lead
  // upwards. With an area named "t1", "t1/../t1" has to end in t1/t1 below the root; following the
  // ".." would end in t1 and fail the prefix check below.
  parameters["MainPath"] = area_ + "/../" + area_;
  parameters["Dir"] = "%batch_name%/%job_name%";
  LinkFtpModule(parameters);
  const auto [result, report] = TestExport();
  EXPECT_EQ(result, 1) << report;
  const std::vector<std::string> files = Keys(FilesBelow(Delivered()));
  // Must stop the test on failure, because files[0] is read next.
  ASSERT_EQ(files.size(), 1u) << report;
  EXPECT_EQ(files[0].rfind(area_ + "/Lote 1/Facturas/", 0), 0u) << files[0];
  EXPECT_EQ(std::filesystem::path(files[0]).extension(), ".png");
}

TEST_P(FtpOutputTest, AFailedDeliveryIsInTheReportAndFailsTheExport) {
  CreateBatch("Lote 1", 2, 1);
  struct Case {
    const char* name;
    std::map<std::string, std::string> change;
    const char* line;
  } cases[] = {
      {"wrong password",
       {{"password", "not-the-password"}},
       "Cannot connect to the FTP server 127.0.0.1: Login denied"},
      {"closed port", {{"port", "0abc"}}, "Couldn't connect to server"},
      // vsftpd refuses a file name that is a folder already.
      {"a name taken by a folder", {{"MainPath", "/"}, {"Dir", ""}, {"File", ""}}, "not sent: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> parameters = Account(true);
    parameters["MainPath"] = "/" + area_;
    // The case's values replace those of the working account. The port "0abc" is read up to its
    // first letter and gives 0, which makes the connection fail.
    for (const auto& [name, value] : c.change) parameters[name] = value;
    // This case needs the test's own area, known only at run time, so the values set here override
    // those from the table.
    if (std::string(c.name) == "a name taken by a folder") {
      parameters["MainPath"] = "/" + area_;
      parameters["File"] = "taken";
      parameters["Extension"] = "png";
      std::filesystem::create_directories(Delivered() / "taken.png");
      std::filesystem::create_directories(Delivered() / "taken_2.png");
      // The server writes under the login's account, which need not be the one running the test.
      // Opening the area to everyone makes the folder in the way the reason for the refusal, not a
      // missing write permission.
      std::filesystem::permissions(Delivered(), std::filesystem::perms::all);
    }
    LinkFtpModule(parameters);
    const auto [result, report] = TestExport();
    // The export must fail in the same way whether the connection was refused or a single file
    // could not be stored.
    EXPECT_EQ(result, 0) << report;
    EXPECT_NE(report.find(c.line), std::string::npos) << report;
    EXPECT_NE(report.find("The delivery failed"), std::string::npos) << report;
    EXPECT_EQ(report.find(ftp_.password), std::string::npos);
  }
}

// A document without pages delivers nothing: the report says so and the export fails, never
// "sent as" nothing with a success. (A batch without any page is stopped by the export chain
// before its modules; the module says the same of such a document on its own.)
TEST_P(FtpOutputTest, ADocumentWithoutPagesIsAnErrorNotADelivery) {
  CreateBatch("Lote 1", 1, 0);
  std::map<std::string, std::string> parameters = Account(true);
  parameters["MainPath"] = "/" + area_;
  LinkFtpModule(parameters);
  const auto [result, report] = TestExport();
  EXPECT_EQ(result, 0) << report;
  EXPECT_NE(report.find("Document 1"), std::string::npos) << report;
  EXPECT_NE(report.find("no pages"), std::string::npos) << report;
  EXPECT_NE(report.find("nothing was"), std::string::npos) << report;
  EXPECT_EQ(report.find(" sent as "), std::string::npos) << report;
}

TEST_P(FtpOutputTest, ThePasswordIsSealedInTheConfigurationAndOpenedInMemoryOnly) {
  varn_out_ftp module(*client_);
  // Nothing has been loaded or set yet, so these are the module's own defaults.
  EXPECT_EQ(module.GetParameter("port"), "21");
  EXPECT_EQ(module.GetParameter("pasive"), "true");
  EXPECT_EQ(module.GetParameter("sourcefilters"), "docstatus=any");
  EXPECT_EQ(module.GetParameter("qmv_module"), "varn_out_ftp");
  EXPECT_EQ(module.GetParameter("password"), "");
  module.SetParameter("password", "una clave <secreta>");
  module.SetParameter("host", "ftp.example");
  const std::string text = module.GetConfiguration();
  // Only the inner word is searched for, so escaping of the angle brackets in the configuration
  // text cannot hide a password left readable.
  EXPECT_EQ(text.find("secreta"), std::string::npos) << text;
  EXPECT_NE(text.find("sb1:"), std::string::npos) << text;
  EXPECT_EQ(module.GetConfiguration(), text) << "an unchanged password keeps its sealed text";

  varn_out_ftp reloaded(*client_);
  reloaded.LoadConfiguration(text);
  EXPECT_EQ(reloaded.GetParameter("host"), "ftp.example");
  EXPECT_EQ(reloaded.GetParameter("password"), "una clave <secreta>");
  // Setting the value that is already there must keep the stored sealed text; only a different
  // password may change the configuration.
  reloaded.SetParameter("password", "una clave <secreta>");
  EXPECT_EQ(reloaded.GetConfiguration(), text);
  reloaded.SetParameter("password", "otra");
  EXPECT_NE(reloaded.GetConfiguration(), text);

  // An altered sealed text does not open.
  std::string altered = text;
  // "sb1:" is four characters long, so the offset of 6 hits the third character after it. The
  // prefix stays whole and the value is still taken for a sealed one.
  const size_t sealed = altered.find("sb1:") + 6;
  // Picks a letter that differs from the present one, so the text is changed whatever stood there.
  altered[sealed] = altered[sealed] == 'A' ? 'B' : 'A';
  varn_out_ftp broken(*client_);
  // Loading does not open the password. The damage shows only when the password is asked for, and
  // the other parameters remain readable.
  broken.LoadConfiguration(altered);
  EXPECT_EQ(broken.GetParameter("host"), "ftp.example");
  EXPECT_THROW(broken.GetParameter("password"), std::runtime_error);
}

TEST_P(FtpOutputTest, TheShippedComponentsAreMadeByKindAndIdentifierAndTheConverterMakesNothing) {
  std::string error;
  // Each name is passed both as kind and as identifier, and either one must lead to the same
  // module.
  for (const char* name : {"varn_out_ftp", ShippedComponents::kFtpProgId}) {
    auto module = OutputComponentFactory::CreateModule(*client_, name, name, error);
    ASSERT_TRUE(module) << name;
    EXPECT_EQ(module->GetParameter("qmv_module"), "varn_out_ftp");
    EXPECT_FALSE(module->Icon().empty());
  }
  auto converter =
      OutputComponentFactory::CreateConverter(*client_, "qmv_conv_facturae", ShippedComponents::kFacturaeProgId, error);
  ASSERT_TRUE(converter);
  EXPECT_EQ(converter->InputFormats(), "ScannedImageFormat");
  EXPECT_FALSE(converter->Icon().empty());

  CreateBatch("Lote 1", 2, 1);
  {
    // The job lives in a block of its own and is saved before it goes, so the export below works
    // with the stored converter.
    C_Varnex_Job job(*client_, 0);
    ASSERT_TRUE(job.Load(kJob, "", 0, 0));
    std::string name = "Facturae";
    ASSERT_EQ(job.AddConversionModule("", ShippedComponents::kFacturaeProgId, name, nullptr), 1);
    // The new converter's configuration must already carry the given name and the input format
    // that InputFormats reported.
    EXPECT_NE(job.converters[0].config.find("<p n=\"name\">Facturae</p>"), std::string::npos);
    EXPECT_NE(job.converters[0].config.find("<p n=\"source\">ScannedImageFormat</p>"), std::string::npos);
    ASSERT_TRUE(job.Save(0));
  }
  const auto [result, report] = TestExport();
  // A converter that makes nothing fails the export, and the report counts both documents of the
  // batch as not converted.
  EXPECT_EQ(result, 0);
  EXPECT_NE(report.find("E-invoice conversion is not available: 2 documents not converted"), std::string::npos)
      << report;
}

CORE_INSTANTIATE_ENGINES(FtpOutputTest);

}  // namespace
