#include <common/DateUtils.h>
#include <common/StationLocale.h>
#include <core/batch/PdfIntake.h>
#include <core/client/StationConfig.h>
#include <core/client/varn_client.h>
#include <core/files/IntakeLimits.h>
#include <core/log/CNFLogAv.h>
#include <core/log/TraceLog.h>

#include <tests/support/TempFolder.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string ReadAll(const std::filesystem::path& folder) {
  std::string text;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    text += content.str();
  }
  return text;
}

// Each test gets its own data and log folders and no VARN_DB override.
class StationConfigTest : public ::testing::Test {
 protected:
  StationConfigTest()
      : data_("VARN_DATA_DIR", folder_.Path() + "/data"), log_("VARN_LOG_DIR", folder_.Path() + "/log") {
    ::unsetenv("VARN_DB");
    TraceLog::Instance().SetFolder("");
  }

  std::string WriteConfig(const std::string& body) {
    return folder_.Write("custom/varn_station.xml", "<?xml version=\"1.0\"?>\n<station>" + body + "</station>");
  }
  std::string Custom() const { return folder_.Path() + "/custom"; }

  TempFolder folder_;
  ScopedEnv data_;
  ScopedEnv log_;
};

}  // namespace

TEST_F(StationConfigTest, FullFileIsReadAndConnects) {
  WriteConfig(R"(
    <database engine="sqlite" path="station.db"/>
    <folders jobs="/srv/varn/jobs" temp="/tmp/varn/"/>
    <mail host="smtp.example.org" security="starttls" user="mailer" password="M41l-S3cret"
          sender="capture@example.org" sender_name="Varnex" admin="admin@example.org"/>
    <ocr engine="tesseract" timeout_full="120" timeout_field="15" active_cores="3"/>
    <server id="web1" reverseproxy_root="/capture"/>
    <pdf_import ghostscript="true"/>)");
  varn_client client;
  ASSERT_EQ(client.LoadConfigFile(Custom(), 0), 1) << client.config_error();
  EXPECT_EQ(client.IsQMVConnected(), 1) << client.last_error();

  const StationConfig& config = client.station_config();
  EXPECT_EQ(config.database.engine, DbEngine::SQLite);
  EXPECT_EQ(config.database.sqlite_path, folder_.Path() + "/data/station.db");
  EXPECT_TRUE(std::filesystem::exists(config.database.sqlite_path));
  EXPECT_EQ(config.mail.port, 587);
  EXPECT_EQ(config.mail.password, "M41l-S3cret");
  EXPECT_FALSE(config.dts_enabled());
  EXPECT_EQ(client.GetActiveCores(), 3);
  EXPECT_EQ(client.setup_options().data_folder, folder_.Path() + "/data");
  EXPECT_EQ(client.folders().jobs_root, "/srv/varn/jobs");
  EXPECT_EQ(client.folders().batches_root, folder_.Path() + "/data/batches");
  EXPECT_EQ(client.folders().temp_folder, "/tmp/varn");

  struct Case {
    std::string key;
    std::string value;
  } cases[] = {
      {"current_config_file", Custom() + "/varn_station.xml"},
      {"program_data_dir", folder_.Path() + "/data"},
      {"station_config_dir", "/srv/varn/jobs"},
      {"station_work_dir", "/tmp/varn"},
      {"station_log_dir", folder_.Path() + "/log"},
      {"station_admin_smtp_Server", "smtp.example.org"},
      {"station_admin_smtp_Port", "587"},
      {"station_admin_smtp_Security", "starttls"},
      {"station_admin_smtp_User", "mailer"},
      {"station_admin_smtp_SenderMail", "capture@example.org"},
      {"station_admin_smtp_SenderName", "Varnex"},
      {"station_admin_mail", "admin@example.org"},
      {"OCR_engine_type", "tesseract"},
      {"OCR_timeout_full", "120"},
      {"OCR_timeout_field", "15"},
      {"OCR_active_cores", "3"},
      {"qmv_serverid", "web1"},
      {"qmv_reverseproxy_root", "/capture"},
      {"qmv_provider", "sqlite"},
      {"station_pdf_ghostscript", "true"},
      {"station_admin_smtp_Password", ""},
      {"dts_host", ""},
      {"dts_password", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(client.GetConfigValue(c.key), c.value);
  }
  EXPECT_TRUE(varn_PdfUseGhostscript(client));
}

TEST_F(StationConfigTest, ClientsShareOneReadOfTheFileUntilItChanges) {
  WriteConfig(R"(<database engine="sqlite" path="station.db"/><server id="web1"/>)");
  varn_client first;
  varn_client second;
  ASSERT_EQ(first.LoadConfigFile(Custom(), 0), 1) << first.config_error();
  ASSERT_EQ(second.LoadConfigFile(Custom(), 0), 1) << second.config_error();
  EXPECT_EQ(&first.station_config(), &second.station_config());

  WriteConfig(R"(<database engine="sqlite" path="station.db"/><server id="web-two"/>)");
  varn_client third;
  ASSERT_EQ(third.LoadConfigFile(Custom(), 0), 1) << third.config_error();
  EXPECT_EQ(third.station_config().server_id, "web-two");
  EXPECT_EQ(first.station_config().server_id, "web1");  // a client keeps what it read

  WriteConfig(R"(<database engine="nosuch"/>)");
  varn_client broken;
  EXPECT_EQ(broken.LoadConfigFile(Custom(), 0), 0);
  EXPECT_FALSE(broken.config_error().empty());
}

TEST_F(StationConfigTest, PathVariablesNameTheStationFolders) {
  WriteConfig(R"(
    <database engine="sqlite" path="station.db"/>
    <folders data="/srv/varn" jobs="/srv/varn/jobs" temp="/tmp/varn" log="/var/log/varn"/>)");
  varn_client client;
  ASSERT_EQ(client.LoadConfigFile(Custom(), 0), 1) << client.config_error();
  struct Case {
    std::string path;
    std::string resolved;
  } cases[] = {
      {"/srv/other/batches", "/srv/other/batches"},
      {"%station_config_dir%/Invoices", "/srv/varn/jobs/Invoices"},
      {"%program_data_dir%/batches/%station_work_dir%", "/srv/varn/batches//tmp/varn"},
      {"%station_log_dir%", "/var/log/varn"},
      {"%STATION_CONFIG_DIR%/x", "%STATION_CONFIG_DIR%/x"},
      {"%station_admin_smtp_Server%/x", "%station_admin_smtp_Server%/x"},
      {"%qmv_sqlinstance%", "%qmv_sqlinstance%"},
      {"/data/100%/%station_log_dir%", "/data/100%//var/log/varn"},
      {"/data/%station_log_dir", "/data/%station_log_dir"},
      {"%%", "%%"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(client.CheckPathVars(c.path, 0), c.resolved);
  }
}

TEST_F(StationConfigTest, WithoutAFileTheDataFolderDefaultsHold) {
  varn_client client;
  ASSERT_EQ(client.LoadConfigFile("", 0), 1) << client.config_error();
  EXPECT_EQ(client.station_config().file_path, "");
  EXPECT_EQ(client.station_config().database.sqlite_path, folder_.Path() + "/data/varn.db");
  EXPECT_EQ(client.station_config().folders.jobs, folder_.Path() + "/data/jobs");
  EXPECT_EQ(client.station_config().mail.host, "");
  EXPECT_EQ(client.IsQMVConnected(), 1) << client.last_error();

  // The servers connect again at each pass, to the same database.
  ASSERT_EQ(client.ConnectQMVDatabase(), 1) << client.last_error();
  EXPECT_EQ(client.IsQMVConnected(), 1);
  EXPECT_TRUE(std::filesystem::exists(folder_.Path() + "/data/varn.db"));
}

TEST_F(StationConfigTest, ReconnectingToAnUnreachableDatabaseReportsIt) {
  WriteConfig(R"(<database engine="postgresql" connection="postgresql://varn@127.0.0.1:1/station"/>)");
  varn_client client;
  ASSERT_EQ(client.LoadConfigFile(Custom(), 0), 1) << client.config_error();
  EXPECT_EQ(client.IsQMVConnected(), 0);
  EXPECT_EQ(client.ConnectQMVDatabase(), 0);
  EXPECT_EQ(client.IsQMVConnected(), 0);
  EXPECT_NE(client.last_error().find("127.0.0.1"), std::string::npos) << client.last_error();
}

TEST_F(StationConfigTest, MissingOrMalformedEntriesGiveAClearError) {
  const std::string db = R"(<database engine="sqlite" path="a.db"/>)";
  const std::string mail_end = R"( sender="a@b.c"/>)";
  struct Case {
    std::string body;
    std::string error;
  } cases[] = {
      {"", "the <database> entry is missing"},
      {R"(<database engine="mysql" path="a.db"/>)",
       "<database> attribute \"engine\" is \"mysql\", not one of \"postgresql\", \"sqlite\""},
      {R"(<database engine="postgresql"/>)", "<database> attribute \"connection\" is missing"},
      {R"(<database engine="sqlite"/>)", "<database> attribute \"path\" is missing"},
      {R"(<database path="a.db" busy_timeout_ms="-5"/>)",
       "<database> attribute \"busy_timeout_ms\" is \"-5\", not a number from 0 to 3600000"},
      {db + R"(<folders data="relative/data"/>)",
       "<folders> attribute \"data\" is \"relative/data\", not an absolute path"},
      {db + "<mail" + mail_end, "<mail> attribute \"host\" is missing"},
      {db + R"(<mail host="smtp"/>)", "<mail> attribute \"sender\" is missing"},
      {db + R"(<mail host="smtp" port="abc")" + mail_end,
       "<mail> attribute \"port\" is \"abc\", not a number from 1 to 65535"},
      {db + R"(<mail host="smtp" port="25x")" + mail_end,
       "<mail> attribute \"port\" is \"25x\", not a number from 1 to 65535"},
      {db + R"(<mail host="smtp" port="70000")" + mail_end,
       "<mail> attribute \"port\" is \"70000\", not a number from 1 to 65535"},
      {db + R"(<mail host="smtp" security="ssl")" + mail_end,
       "<mail> attribute \"security\" is \"ssl\", not one of \"none\", \"starttls\", \"tls\""},
      {db + R"(<mail host="smtp" password="x")" + mail_end, "<mail> attribute \"password\" is given without \"user\""},
      {db + R"(<ocr engine="abbyy"/>)", "<ocr> attribute \"engine\" is \"abbyy\", not one of \"none\", \"tesseract\""},
      {db + R"(<intake max_pixels="80 million"/>)",
       "<intake> attribute \"max_pixels\" is \"80 million\", not a number from 1000000 to 1000000000"},
      {db + R"(<intake max_pages="0"/>)", "<intake> attribute \"max_pages\" is \"0\", not a number from 1 to 1000000"},
  };
  std::string path = Custom() + "/varn_station.xml";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    WriteConfig(c.body);
    varn_client client;
    EXPECT_EQ(client.LoadConfigFile(Custom(), 0), 0);
    EXPECT_EQ(client.config_error(), "Station configuration " + path + ": " + c.error);
    EXPECT_EQ(client.IsQMVConnected(), 0);
  }
}

// The station's intake limits hold for every reader of the process once a client loaded the
// file; a file without them gives the defaults.
TEST_F(StationConfigTest, TheIntakeLimitsOfTheStationHoldForTheWholeProcess) {
  WriteConfig(R"(<database engine="sqlite" path="a.db"/>
    <intake max_pixels="2000000" max_pages="10" zip_max_mb="5" zip_max_entries="20" zip_max_ratio="7"/>)");
  varn_client client;
  ASSERT_EQ(client.LoadConfigFile(Custom(), 0), 1) << client.config_error();
  const IntakeLimits limits = IntakeLimits::Current();
  EXPECT_EQ(limits.max_pixels, 2000000);
  EXPECT_EQ(limits.max_pages, 10);
  EXPECT_EQ(limits.zip_max_bytes, 5LL << 20);
  EXPECT_EQ(limits.zip_max_entries, 20);
  EXPECT_EQ(limits.zip_max_ratio, 7);
  // Past the free 10 MiB, an archive may unpack to its ratio, and never past the total.
  EXPECT_EQ(limits.ZipAllowance(1000), 5LL << 20);
  EXPECT_EQ(IntakeLimits{}.ZipAllowance(1000), IntakeLimits::kZipRatioFreeBytes);
  EXPECT_EQ(IntakeLimits{}.ZipAllowance(1LL << 20), 100LL << 20);
  EXPECT_EQ(IntakeLimits{}.ZipAllowance(1LL << 30), 2048LL << 20);

  WriteConfig(R"(<database engine="sqlite" path="b.db"/>)");
  varn_client defaults;
  ASSERT_EQ(defaults.LoadConfigFile(Custom(), 0), 1) << defaults.config_error();
  EXPECT_EQ(IntakeLimits::Current().max_pixels, 80000000);
  EXPECT_EQ(IntakeLimits::Current().max_pages, 3000);
}

// The station names the locale of its dates: a program started without LANG (or under the C
// locale) reads "05/12/2024" as the station does.
TEST_F(StationConfigTest, TheStationLocaleDecidesTheSystemDatePattern) {
  ScopedEnv process("LC_ALL", "C");
  WriteConfig(R"(<database engine="sqlite" path="a.db"/><regional locale="en_US.UTF-8"/>)");
  varn_client american;
  ASSERT_EQ(american.LoadConfigFile(Custom(), 0), 1) << american.config_error();
  EXPECT_EQ(ResolveDateFormat("system"), "MM/dd/yyyy");
  WriteConfig(R"(<database engine="sqlite" path="b.db"/><regional locale="es_ES.UTF-8"/>)");
  varn_client spanish;
  ASSERT_EQ(spanish.LoadConfigFile(Custom(), 0), 1) << spanish.config_error();
  EXPECT_EQ(ParseDate("05/12/2024", "system"), DateValue(2024, 12, 5));
  StationLocale::Set("");
}

TEST_F(StationConfigTest, UnreadableFilesGiveAClearError) {
  std::string path = Custom() + "/varn_station.xml";
  struct Case {
    std::string content;
    std::string error;
  } cases[] = {
      {"", "malformed XML at byte 0: No document element found"},
      {"<config><database path='a.db'/></config>", "the root element is not <station>"},
      {"<station><database path='a.db'></station>", "malformed XML at byte 33: Start-end tags mismatch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    folder_.Write("custom/varn_station.xml", c.content);
    varn_client client;
    EXPECT_EQ(client.LoadConfigFile(Custom(), 0), 0);
    EXPECT_EQ(client.config_error(), "Station configuration " + path + ": " + c.error);
  }
  varn_client client;
  EXPECT_EQ(client.LoadConfigFile(folder_.Path() + "/nowhere", 0), 0);
  EXPECT_EQ(client.config_error(),
            "Station configuration " + folder_.Path() + "/nowhere/varn_station.xml: the file does not exist");
}

TEST_F(StationConfigTest, SecretsNeverReachTheTraceOrTheKeys) {
  WriteConfig(R"(<database engine="postgresql" connection="postgresql://varn:DbS3cret@127.0.0.1:1/varn"/>
                 <mail host="smtp" user="u" password="M41l-S3cret" sender="a@b.c"/>)");
  varn_client client;
  ASSERT_EQ(client.LoadConfigFile(Custom(), 0), 1) << client.config_error();
  EXPECT_EQ(client.IsQMVConnected(), 0);
  EXPECT_EQ(client.GetConfigValue("qmv_provider"), "postgresql");
  EXPECT_EQ(client.GetConfigValue("qmv_sqlinstance").find("DbS3cret"), std::string::npos);
  TraceLog::Instance().Flush();
  std::string trace = ReadAll(folder_.Path() + "/log");
  EXPECT_NE(trace.find("varn_client::LoadConfigFile"), std::string::npos);
  EXPECT_EQ(trace.find("DbS3cret"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("M41l-S3cret"), std::string::npos) << trace;
}

namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<varn_gparams::Entry> GlobalsOf(const std::string& folder) {
  varn_client client;
  EXPECT_EQ(client.LoadConfigFile(folder, 0), 1) << client.config_error();
  return client.gparams().entries();
}

}  // namespace

TEST_F(StationConfigTest, GlobalParametersSavedByTwoClientsKeepBothChangesAndTheRestOfTheFile) {
  std::string path = WriteConfig(R"(
  <!-- kept as written -->
  <database engine="sqlite" path="station.db"/>
  <globals><param name="a" value="1"/><param name="b" value="2"/></globals>
)");
  varn_client first;
  varn_client second;
  ASSERT_EQ(first.LoadConfigFile(Custom(), 0), 1) << first.config_error();
  ASSERT_EQ(second.LoadConfigFile(Custom(), 0), 1) << second.config_error();
  std::string value;
  EXPECT_EQ(first.gparams().get_param("b", value), 1);
  EXPECT_EQ(value, "2");
  EXPECT_EQ(first.gparams().get_param("none", value, "fallback"), 0);
  EXPECT_EQ(value, "fallback");

  first.gparams().set_param("a", "10 & <más>");
  second.gparams().set_param("b", "20");
  second.gparams().set_param("c", "new");
  ASSERT_EQ(first.SaveConfigFile(""), 1) << first.config_error();
  ASSERT_EQ(second.SaveConfigFile(""), 1) << second.config_error();
  ASSERT_EQ(first.SaveConfigFile(""), 1) << "nothing changed since: writes nothing new";

  const std::vector<varn_gparams::Entry> expected = {{"a", "10 & <más>"}, {"b", "20"}, {"c", "new"}};
  EXPECT_EQ(GlobalsOf(Custom()), expected);
  std::string text = FileText(path);
  EXPECT_NE(text.find("<!-- kept as written -->"), std::string::npos) << text;
  EXPECT_NE(text.find("<?xml version=\"1.0\"?>"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(<database engine="sqlite" path="station.db"/>)"), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp" + std::to_string(::getpid())));
}

TEST_F(StationConfigTest, AGlobalParameterThatCannotBeSavedStaysForTheNextSave) {
  varn_client defaults;
  ASSERT_EQ(defaults.LoadConfigFile("", 0), 1) << defaults.config_error();
  defaults.gparams().set_param("a", "1");
  EXPECT_EQ(defaults.SaveConfigFile(""), 0);
  EXPECT_NE(defaults.config_error().find("without a configuration file"), std::string::npos);

  std::string path = WriteConfig(R"(<database engine="sqlite" path="station.db"/>)");
  varn_client client;
  ASSERT_EQ(client.LoadConfigFile(Custom(), 0), 1) << client.config_error();
  client.gparams().set_param("kept", "yes");
  folder_.Write("custom/varn_station.xml", "<station><broken");
  EXPECT_EQ(client.SaveConfigFile(""), 0);
  EXPECT_NE(client.config_error().find("cannot be read"), std::string::npos) << client.config_error();
  EXPECT_EQ(FileText(path), "<station><broken");

  WriteConfig(R"(<database engine="sqlite" path="station.db"/>)");
  client.gparams().set_param("later", "too");
  client.gparams().set_param("undone", "x");
  client.gparams().revert_param("undone", "");
  ASSERT_EQ(client.SaveConfigFile(""), 1) << client.config_error();
  const std::vector<varn_gparams::Entry> expected = {{"kept", "yes"}, {"later", "too"}};
  EXPECT_EQ(GlobalsOf(Custom()), expected);
  EXPECT_EQ(client.SaveConfigFile(folder_.Path() + "/nosuch/varn_station.xml"), 0);
}
