#pragma once
// A client whose station configuration names the given mail server, with its data and log
// folders in a temporary folder.

#include <core/client/varn_client.h>
#include <core/log/TraceLog.h>

#include <tests/support/TempFolder.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

class MailStation {
 public:
  // `mail` is the <mail …/> element, or empty for a station without a mail server.
  explicit MailStation(const std::string& mail)
      : data_("VARN_DATA_DIR", folder_.Path() + "/data"), log_("VARN_LOG_DIR", folder_.Path() + "/log") {
    ::unsetenv("VARN_DB");
    TraceLog::Instance().SetFolder("");
    folder_.Write("station/varn_station.xml",
                  "<station><database engine=\"sqlite\" path=\"varn.db\"/>" + mail + "</station>");
    client_.set_PROGRAM_NAME("varn_qmv.exe");
    loaded_ = client_.LoadConfigFile(folder_.Path() + "/station", 0);
  }

  varn_client& client() { return client_; }
  int loaded() const { return loaded_; }
  const std::string& config_error() const { return client_.config_error(); }

  // Everything the trace wrote so far.
  std::string Trace() const {
    TraceLog::Instance().Flush();
    std::ifstream in(folder_.Path() + "/log/varn_qmv.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  TempFolder folder_;
  ScopedEnv data_;
  ScopedEnv log_;
  varn_client client_;
  int loaded_ = 0;
};
