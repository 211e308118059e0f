#pragma once
// A plain FTP client through libcurl, for the file transfer output module: the connection test
// (log in, then a name listing of the login folder over a data connection in the chosen mode:
// passive asks EPSV, then PASV; active offers PORT) and uploads that create the folders they
// need. The password is handed to libcurl only, never put in a URL or a message. The port goes
// into the URL as given, so port 0 fails to connect instead of meaning 21. Error texts are
// libcurl's.

#include <memory>
#include <string>

class FtpClient {
 public:
  struct Server {
    std::string host;
    std::string user;
    std::string password;
    long port = 21;
    bool passive = true;
  };

  static constexpr long kConnectTimeoutSeconds = 15;
  static constexpr long kResponseTimeoutSeconds = 30;

  FtpClient();
  ~FtpClient();
  FtpClient(const FtpClient&) = delete;
  FtpClient& operator=(const FtpClient&) = delete;

  // 0 when logged in and the listing came; else libcurl's code, its text in LastErrorText.
  int Connect(const Server& server);
  // Drops the connection; 0.
  int Disconnect();
  const std::string& LastErrorText() const { return last_error_; }

  // Sends the local file to `remote_path` ("a/b/name.ext" below the login folder, "/a/b/…"
  // from the server's root), making missing folders; false with the reason in LastErrorText.
  // Connects first when Connect was not called.
  bool Upload(const std::string& remote_path, const std::string& local_file);

  // "ftp://host:port/" and the path, each part of it escaped.
  static std::string Url(const Server& server, const std::string& remote_path);

 private:
  int Perform();
  void Prepare();

  struct Handle;
  std::unique_ptr<Handle> handle_;
  Server server_;
  bool connected_ = false;
  std::string last_error_;
};
