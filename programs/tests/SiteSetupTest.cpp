// The site's setup step of the run and install scripts: the shipped output components listed
// in the machine's settings file, the starter jobs copied into a station's jobs folder, a job
// that is there already left as it is.

#include "ChildProcess.h"
#include "TempFolder.h"

#include <core/files/AtomicFile.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(SiteSetup, ListsTheShippedComponentsAndCopiesOnlyNewStarterJobs) {
  TempFolder folder;
  const std::filesystem::path starter = folder / "starter", jobs = folder / "data" / "jobs";
  std::filesystem::create_directories(starter / "Facturas" / "doctypes");
  std::ofstream(starter / "Facturas" / "job_config.xml") << "<job/>";
  std::ofstream(starter / "Facturas" / "doctypes" / "type.xml") << "<type/>";
  std::filesystem::create_directories(starter / "Albaranes");
  std::ofstream(starter / "Albaranes" / "job_config.xml") << "<job>starter</job>";
  std::filesystem::create_directories(jobs / "Albaranes");
  std::ofstream(jobs / "Albaranes" / "job_config.xml") << "<job>changed by the administrator</job>";

  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    ChildProgram setup(VARN_SITE_SETUP, {starter.string()},
                       {"VARN_DATA_DIR=" + (folder / "data").string(), "VARN_LOG_DIR=" + (folder / "log").string(),
                        "VARN_MACHINE_SETTINGS=" + (folder / "etc" / "registry.ini").string(),
                        "VARN_USER_SETTINGS=" + (folder / "user.ini").string()},
                       (folder / ("output-" + std::to_string(run) + ".txt")).string());
    ASSERT_EQ(setup.Wait(), 0) << setup.Output();
    const std::string settings = ReadWholeFile(folder / "etc" / "registry.ini");
    for (const char* part : {"Servidor FTP", "VarnOutput.Ftp", "M-FILES", "Facturae", "VarnConverter.Facturae"})
      EXPECT_NE(settings.find(part), std::string::npos) << part << "\n" << settings;
    EXPECT_EQ(ReadWholeFile(jobs / "Facturas" / "doctypes" / "type.xml"), "<type/>");
    EXPECT_EQ(ReadWholeFile(jobs / "Albaranes" / "job_config.xml"), "<job>changed by the administrator</job>");
  }
}

}  // namespace
