#pragma once
// An IMAP client session for the mail import and the connection test, on vmime. Messages are
// named by UID everywhere: Search gives UIDs, and every flag change, delete and move acts on
// a UID, so a message removed meanwhile never turns another one's number into its own.
// Errors are kept as a code, a description and the server's last response.

#include "IMessage.h"
#include "ISSL.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IIMAP4 {
 public:
  // Error codes of GetErrCode.
  enum ErrorCode {
    kNoError = 0,
    kUnknownHost = 3,
    kServiceUnavailable = 4,
    kTimeout = 5,
    kAborted = 6,
    kConnectionError = 8,
    kCertificate = 9,
    kNotConnected = 10,
    kNoSuchMessage = 11,
    kNegativeReply = 311,
    kLoginRefused = 312,
  };
  static constexpr int kFlagSeen = 32;
  static constexpr int kFlagSet = 1;
  static constexpr int kFlagClear = 2;

  IIMAP4();
  ~IIMAP4();
  IIMAP4(const IIMAP4&) = delete;
  IIMAP4& operator=(const IIMAP4&) = delete;

  void SetServerName(const std::string& server) { server_ = server; }
  void SetPortNumber(int port) { port_ = port; }
  void SetUserName(const std::string& user) { user_ = user; }
  void SetPassword(const std::string& password) { password_ = password; }
  ISSL& GetSsl() { return ssl_; }
  // A CA file trusted beside the system's roots (a station setting); empty for none.
  void SetCaFile(const std::string& path) { ca_file_ = path; }

  int Connect();
  int SelectMailbox(const std::string& folder);
  int GetMessageCount();
  // The UIDVALIDITY of the selected mailbox.
  uint32_t GetUidValidity() const { return uidvalidity_; }
  // The UIDs of the selected mailbox's messages that meet the criteria ("unseen", "all", …);
  // the first and the third argument are kept for callers. Empty on error (GetIsError).
  std::vector<uint32_t> Search(int by_uid, const std::string& criteria, const std::string& charset);
  // The message as received, without changing its flags; nullptr on error.
  std::unique_ptr<IMessage> RetrieveSingleMessage(uint32_t uid, int flag);
  // The From address of the message's envelope, read without fetching the message or changing
  // its flags; empty on error.
  std::string GetEnvelopeFrom(uint32_t uid);
  // Sets (action 1) or clears (action 2) the flags (32: seen) of the message.
  int SetFlagsForMessage(uint32_t uid, int by_uid, int flags, int action);
  // Removes the messages first … last (UIDs) and only them.
  int DeleteMessages(uint32_t first, uint32_t last, int by_uid);
  int MoveMessages(const std::string& folder, uint32_t first, uint32_t last, int by_uid);
  bool HasCapability(const std::string& capability);

  int GetIsError() const { return error_code_ != kNoError; }
  int GetErrCode() const { return error_code_; }
  const std::string& GetErrDesc() const { return error_desc_; }
  const std::string& GetServerResponse() const { return server_response_; }
  int GetConnected() const;
  void Disconnect();

 private:
  struct Session;
  struct Reply;

  void ClearError();
  int Fail(int code, const std::string& description, const std::string& response = "");
  int FailOn(const std::exception& error);
  // A command of our own on the session's connection; throws on a broken connection.
  Reply Command(const std::string& text);
  int CheckReply(const Reply& reply);
  std::string UidRange(uint32_t first, uint32_t last) const;

  std::string server_;
  int port_ = 143;
  std::string user_;
  std::string password_;
  ISSL ssl_;
  std::string ca_file_;
  uint32_t uidvalidity_ = 0;
  int error_code_ = kNoError;
  std::string error_desc_;
  std::string server_response_;
  std::unique_ptr<Session> session_;
};
