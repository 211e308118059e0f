#pragma once
// One run of a mail-import configuration of a job (ExecuteImapConfiguration): the unseen
// messages of its mailbox, each archived as received, its attachments filtered by the job's
// mail rules and added, with the message's page when asked, to batches that end "created";
// then each message is deleted, marked or moved. Messages are named by UID, and each one that
// went into a batch is recorded by the save that holds it, so none is imported twice.

#include <core/mail/qmv_mail_rules.h>
#include <core/util/C_PreciseTimer.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct BatchServerContext;
class C_Varnex_Batch;
class C_Varnex_Job;
class IAttachment;
class IIMAP4;
class IMessage;
class PassClient;
class qmk_imap_cfg;

// The batch origin of mail imports.
constexpr int kOriginMail = 2005;

class MailImport {
 public:
  MailImport(BatchServerContext& context, PassClient& pass, const std::string& job_id, const std::string& job_name);
  ~MailImport();

  void ExecuteImapConfiguration(const std::string& cfg_name);
  // At the server's start: closes "created" the mail batches of the job that a killed run
  // left filling; the messages they hold were recorded by their saves.
  void RecoverInterruptedImports();

  // The address of a From text: between its last "<" and its final character, else the whole.
  static std::string SenderAddress(const std::string& from);
  // The error text of the log lines, from the connection's code, description and last answer.
  static std::string ImapErrorText(const IIMAP4& imap);
  static std::string ImapErrorText(int code, const std::string& description, const std::string& response);
  // The archive file name of a message: the local time "%Y-%m-%d_%H-%M-%S_", the message id
  // with everything but letters, digits, ".", "-", "_" and "@" as "_", and ".msg".
  static std::string ArchiveFileName(std::time_t when, const std::string& message_id);
  // Creates the archive file `name` in the folder, or when a copy holds that name already the
  // first free one of name + "_2", "_3", … before the extension; its path, empty on failure.
  static std::string ReserveArchivePath(const std::string& folder, const std::string& name);

 private:
  struct Message;
  struct PdfOptions;

  bool Connect(IIMAP4& imap);
  void ImportMessage(IIMAP4& imap, uint32_t uid, int n, int count);
  void HandleMessage(IIMAP4& imap, Message& message);
  static void CollectInnerMessages(const IMessage& mail, std::vector<std::unique_ptr<IMessage>>& inner);
  static std::vector<const IMessage*> AllMessages(const Message& message);
  static std::string Label(const IAttachment& attachment);
  void KeepMessage(Message& message);
  void DropNewDocuments(Message& message, bool empty_only);
  bool SaveImportedMail(const IMessage& message);
  void FilterAttachments(Message& message);
  void Ignore(Message& message, const std::string& file, const std::string& expression, bool matches);
  void ImportAttachments(Message& message);
  bool ImportAttachment(Message& message, IAttachment& attachment, int n, int count, bool& first);
  bool AddFileToBatch(const std::string& path, const std::string& name, const std::string& extension);
  bool AddPdf(const std::string& path, const std::string& name);
  std::string ConvertHtmlAttachment(const std::string& path);
  bool MakePages(Message& message);
  void RememberDocuments(Message& message);
  int ImportMailBody(Message& message, int& error);
  void StampNewDocuments(Message& message);
  bool FinishMessage(IIMAP4& imap, Message& message);
  void Dispose(IIMAP4& imap, uint32_t uid);
  bool CreateIMAPBatch(const Message& message);
  void CloseBatch(bool during_loop);
  std::string Param(const std::string& key, const std::string& default_value);
  void Log(const std::string& text, const char* method, int line);
  void RecordJobActivity(const std::string& activity, const std::string& description, int code);

  BatchServerContext& context_;
  PassClient& pass_;
  std::string job_id_;
  std::string job_name_;
  std::string job_folder_;
  std::string input_root_;
  std::string converter_;
  std::unique_ptr<qmk_imap_cfg> cfg_;
  std::unique_ptr<C_Varnex_Job> job_;
  std::unique_ptr<C_Varnex_Batch> batch_;
  std::unique_ptr<PdfOptions> pdf_;
  C_PreciseTimer run_timer_;
  int batch_messages_ = 0;
  std::string last_sender_;
  uint32_t uidvalidity_ = 0;
  bool batch_failed_ = false;
};
