/*
 * Takes one mail configuration through a whole check: unseen messages of an IMAP folder become
 * documents of a batch, built from their attachments and, if configured, from pages of their text.
 * ExecuteImapConfiguration connects and feeds message numbers to ImportMessage; HandleMessage then
 * archives, filters and imports, and ends in KeepMessage when nothing came of it, or in
 * FinishMessage and Dispose. The open batch, the last sender and the message count outlive a
 * single message, so several messages can share a batch until CloseBatch moves it from
 * "increation" to "created". RecoverInterruptedImports sends mail batches left in "increation"
 * through the same CloseBatch, without a configuration loaded.
 */
#include "MailImport.h"

#include "../BatchServerContext.h"
#include "../PassClient.h"
#include "InputServerLog.h"
#include "IntakeStep.h"

#include <common/DateUtils.h>
#include <common/FileUtils.h>
#include <common/PathUtils.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/ImportSpec.h>
#include <core/batch/PdfIntake.h>
#include <core/batch/qmk_batch.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/db/qmk_db.h>
#include <core/db/qmk_recordset.h>
#include <core/files/FileMoves.h>
#include <core/files/SafeFolderName.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <core/mail/IIMAP4.h>
#include <core/mail/MailPage.h>
#include <core/mail/qmk_imap_cfg.h>
#include <core/mail/qmk_imap_imported.h>
#include <core/users/qmv_user.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace {

// Stands in for an empty batch name. CreateIMAPBatch compares against it, so a base name that
// resolves to this very text takes the same path as no name.
constexpr const char* kDefaultName = "<default>";
constexpr const char* kCounter = "%job_batch_counter%";
constexpr const char* kMethod = "ExecuteImapConfiguration";

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char holding a non-ASCII byte can be.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Compares exactly, so callers pass the value through Lower first; "PDF" would not match "pdf".
bool OneOf(const std::string& value, std::initializer_list<const char*> choices) {
  for (const char* choice : choices)
    if (value == choice) return true;
  return false;
}

// A sender without a domain is kept as given and owns nothing: no user's address is it.
bool HasDomain(const std::string& address) { return address.find('@') != std::string::npos; }

// The error_code overload keeps a file that is already gone from throwing. An empty path is
// expected: ConvertHtmlAttachment returns one when it made no PDF.
void Remove(const std::string& path) {
  std::error_code error;
  if (!path.empty()) std::filesystem::remove(path, error);
}

}  // namespace

// Defined here and not in the class, which holds it through a unique_ptr; that is also why the
// destructor is defined in this file, where the type is complete.
struct MailImport::PdfOptions {
  PdfImportSettings settings;
};

// What one message brings along while it is handled.
struct MailImport::Message {
  uint32_t uid = 0;
  int n = 0, count = 0;  // its place in the check, for the log
  std::unique_ptr<IMessage> mail;
  // Owned here; AllMessages hands out plain pointers into this list, so they are good only as long
  // as the Message lives.
  std::vector<std::unique_ptr<IMessage>> inner;  // the messages it carries, at any depth
  std::string from, to, subject, sender, body_text;
  MailRuleMap rules;
  // What FilterAttachments let through, from the message itself and from those it carries.
  std::vector<std::shared_ptr<IAttachment>> attachments;
  // Pointers are compared for identity only. A document missing from this set counts as the
  // message's own, both for stamping and for dropping.
  std::set<const varn_item*> known_documents;  // the batch's documents before this message
  std::set<const varn_item*> stamped;          // its own, stamped with its header texts
  int in_document = 0;                         // attachments of this message in the current document
  std::vector<std::string> pages;              // the message's page and those of the messages it carries
  // Set before the first attempt, so a failed conversion is not tried again for the next document.
  bool pages_made = false;
  int added = 0;  // files and pages it gave to the batch
  bool archived = false;
  std::vector<std::string> reasons;  // why a part gave nothing, in words a person can act on
};

// The job's folder name joins name and id: job "Invoices" with id "42" gives "Invoices@42". The
// same text is passed to the job and batch loads and used in the archive path.
MailImport::MailImport(BatchServerContext& context, PassClient& pass, const std::string& job_id,
                       const std::string& job_name)
    : context_(context),
      pass_(pass),
      job_id_(job_id),
      job_name_(job_name),
      job_folder_(job_name + "@" + job_id),
      pdf_(std::make_unique<PdfOptions>()) {}

MailImport::~MailImport() = default;

void MailImport::Log(const std::string& text, const char* method, int line) {
  WriteServerLog(context_, text, method, line);
}

std::string MailImport::Param(const std::string& key, const std::string& default_value) {
  std::string value;
  qmk_job::get_param(pass_.client(), job_id_, key, value, default_value);
  return value;
}

// Takes what follows the last '<' and drops the final character as the closing '>'. For "Sales
// <abc>" the '<' is at 6 and the size is 11, so 11 - 6 - 2 = 3 characters remain: "abc". Text
// without '<' is returned whole, and text ending in '<' gives an empty address.
std::string MailImport::SenderAddress(const std::string& from) {
  const size_t open = from.rfind('<');
  if (open == std::string::npos) return from;
  return from.substr(open + 1, from.size() > open + 1 ? from.size() - open - 2 : 0);
}

std::string MailImport::ImapErrorText(const IIMAP4& imap) {
  return ImapErrorText(imap.GetErrCode(), imap.GetErrDesc(), imap.GetServerResponse());
}

// Codes without a wording of their own fall back to the description passed in. The number is
// appended in either case, so code 5 without a server response reads "Timeout occurred, Error #5".
std::string MailImport::ImapErrorText(int code, const std::string& description, const std::string& response) {
  std::string text;
  switch (code) {
    case 3:
      text = "No machine under this name";
      break;
    case 4:
      text = "No such IP or IMAP4 service is not available";
      break;
    case 5:
      text = "Timeout occurred";
      break;
    case 6:
      text = "Connection aborted by the server";
      break;
    case 8:
      text = "Unknown connection error";
      break;
    case 311:
    case 312:
      text = "The server returned negative reply";
      break;
    default:
      text = description;
  }
  text += ", Error #" + std::to_string(code);
  if (!response.empty()) text += "\r\nServer responded: " + response;
  return text;
}

// Message ids come from outside and may hold characters that mean something in a path. Whatever is
// not a letter, digit, '.', '-', '_' or '@' becomes '_', so "<a/b>" turns into "_a_b_" and cannot
// name a subfolder.
std::string MailImport::ArchiveFileName(std::time_t when, const std::string& message_id) {
  std::string id;
  for (char c : message_id)
    id += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == '@' ? c : '_';
  return FormatLocalTime(when, "%Y-%m-%d_%H-%M-%S_") + id + ".msg";
}

void MailImport::RecordJobActivity(const std::string& activity, const std::string& description, int code) {
  pass_.Log(activity, description, code, job_id_, "job", 0);
}

void MailImport::ExecuteImapConfiguration(const std::string& cfg_name) {
  // The configuration's name, never its text: the password stays out of every log line.
  Log("********** Checking IMAP configuration: " + cfg_name, kMethod, __LINE__);
  // Kept as a member because the later steps read their options from it. CloseBatch also tests it
  // for null, which is the case during recovery.
  cfg_ = std::make_unique<qmk_imap_cfg>(pass_.client());
  if (!cfg_->fromXML(cfg_name)) return;
  run_timer_.StartTimer();
  IIMAP4 imap;
  if (Connect(imap)) {
    std::vector<uint32_t> uids = imap.Search(0, "unseen", "");
    if (imap.GetIsError()) {
      Log("\tError getting unseen messages - Error:" + ImapErrorText(imap) + "\r\n", kMethod, __LINE__);
    } else if (uids.empty()) {
      Log("\tThere is not new mail\r\n", kMethod, __LINE__);
    } else {
      Log(LogFormat("\t%d unseen messages", int(uids.size())), kMethod, __LINE__);
      Log("\tChecking incoming mail....", kMethod, __LINE__);
      // The job is loaded only once there is mail to read. A non-null job_ therefore tells the end
      // of this method that messages may have been handled and a batch may be open.
      job_ = std::make_unique<C_Varnex_Job>(pass_.client(), 0);
      if (!job_->Load(job_folder_, "", 0, 0)) {
        Log("Job can't be loaded: " + job_id_, kMethod, __LINE__);
        job_.reset();
      } else {
        // Read before the first message, since SaveImportedMail archives nothing while this root
        // is empty.
        qmk_db(pass_.client()).qmv_sys_get_param("qmv_input_root", input_root_, "");
        pdf_->settings = varn_PdfImportSettingsOfJob(pass_.client(), job_id_, "200");
        // Both conditions are tested between messages: a stop request lets the current message
        // finish its handling, and a batch that could not be had ends the run instead of failing
        // again for each message left.
        for (size_t i = 0; i < uids.size() && !context_.stop_event.IsSet() && !batch_failed_; ++i)
          ImportMessage(imap, uids[i], int(i) + 1, int(uids.size()));
      }
    }
  }
  // Connect can return false with the connection already up, when the mailbox cannot be selected,
  // so this asks the connection itself and not Connect's result.
  if (imap.GetConnected()) imap.Disconnect();
  // The last batch has no following message to close it, so it is closed here. CloseBatch does
  // nothing when no batch is open, but needs job_ when one is.
  if (job_) CloseBatch(false);
  Log("////////////// END Checking IMAP configuration: " + cfg_name, kMethod, __LINE__);
}

// Logs in, selects the folder and resolves the HTML converter. A false return may leave the
// connection open; the caller disconnects.
bool MailImport::Connect(IIMAP4& imap) {
  imap.SetServerName(cfg_->server);
  imap.SetPortNumber(cfg_->port);
  imap.SetUserName(cfg_->cfguser);
  imap.SetPassword(cfg_->password);
  imap.SetCaFile(pass_.client().station_config().mail_import.ca_file);
  if (cfg_->use_ssl) {
    ISSL& ssl = imap.GetSsl();
    ssl.SetEnabled(1);
    ssl.SetUseStartTLS(cfg_->use_starttls);
    ssl.SetProtocol(cfg_->ssl_protocol);
    ssl.SetAutosetPortAndSSL(cfg_->autoset_port_ssl);
  }
  Log(LogFormat("\tConnecting IMAP server: %s, port: %d, user:%s", cfg_->server.c_str(), cfg_->port,
                cfg_->cfguser.c_str()),
      kMethod, __LINE__);
  if (!imap.Connect()) {
    Log("\tError connecting to server - Error:" + ImapErrorText(imap) + "\r\n", kMethod, __LINE__);
    return false;
  }
  Log("\tConnection Ok", kMethod, __LINE__);
  if (!imap.SelectMailbox(cfg_->folder)) {
    Log("\tError opening the mailbox: " + cfg_->folder + " - Error:" + ImapErrorText(imap) + "\r\n", kMethod, __LINE__);
    return false;
  }
  Log("\tOpening the mailbox: " + cfg_->folder, kMethod, __LINE__);
  // IMAP message UIDs identify a message only together with the mailbox's UIDVALIDITY, so it
  // becomes part of each import record's key. It belongs to the selected mailbox and so is read
  // after SelectMailbox.
  uidvalidity_ = imap.GetUidValidity();
  // A configured converter path has its path variables resolved; without one, the program's own
  // converter is used. The folder and the name are joined as they are, so program_folder has to
  // end in a separator.
  converter_ = pass_.client().station_config().mail_import.html_converter;
  converter_ =
      converter_.empty() ? context_.program_folder + "varn_html2pdf" : pass_.client().CheckPathVars(converter_, 0);
  return true;
}

// Wraps the handling of one message: skip it if recorded, fetch it, contain its faults and clean
// up its page files.
void MailImport::ImportMessage(IIMAP4& imap, uint32_t uid, int n, int count) {
  const ImapMessageKey key{cfg_->name, cfg_->folder, uidvalidity_, uid};
  // Imported (or kept) before and left unseen on the server: not again.
  if (qmk_imap_imported::is_imported(pass_.client(), key) != 0) {
    Log(LogFormat("\tMessage [%d/%d] already imported", n, count), kMethod, __LINE__);
    return;
  }
  Message message;
  message.uid = uid;
  message.n = n;
  message.count = count;
  // Read without marking it: a message is marked only once the save holding it is done, so a
  // server killed meanwhile finds it unseen again.
  message.mail = imap.RetrieveSingleMessage(uid, 0);
  // Nothing is recorded here, so a message that could not be fetched is tried again at the next
  // check.
  if (!message.mail || imap.GetIsError()) {
    Log("\t" + ImapErrorText(imap) + "\r\n", kMethod, __LINE__);
    return;
  }
  try {
    HandleMessage(imap, message);
  } catch (const std::exception& error) {
    // One message's fault stays with that message: it is kept, and the check goes on.
    DropNewDocuments(message, false);
    message.reasons.push_back(std::string("the message cannot be read: ") + error.what());
    KeepMessage(message);
  }
  // The page files are removed only now because each document of the message gets them appended in
  // turn. This is reached after a caught fault as well.
  for (const std::string& page : message.pages) Remove(page);
}

// The order matters: the previous batch is closed first, then the message is archived, filtered
// and imported, and the server's copy is touched only after a successful save.
void MailImport::HandleMessage(IIMAP4& imap, Message& message) {
  message.from = message.mail->GetFromAddr();
  message.sender = SenderAddress(message.from);
  message.to = message.mail->GetToAddr();
  message.subject = message.mail->GetSubject();
  message.body_text = message.mail->GetAltBodyText();
  // Decides whether this message may join the open batch. With max_messages 2, the third message
  // finds batch_messages_ at 2 and closes the batch; 0 sets no limit. Kept messages do not count,
  // as FinishMessage alone raises the number. When the sender owns the batch, a change of sender
  // closes it too.
  if (batch_ && ((cfg_->max_messages > 0 && batch_messages_ >= cfg_->max_messages) ||
                 (cfg_->sender_is_owner && message.sender != last_sender_)))
    CloseBatch(true);
  // Done before the report test and the filters, so a message that ends up kept has its copy;
  // KeepMessage records it only if this succeeded.
  message.archived = SaveImportedMail(*message.mail);
  // Must come after the CloseBatch above, which looks up the owner of the old batch by the
  // previous sender.
  last_sender_ = message.sender;
  Log(LogFormat("\tMessage [%d/%d] From: %s - %s\r\n", message.n, message.count, message.sender.c_str(),
                message.subject.c_str()),
      kMethod, __LINE__);
  if (message.mail->IsReport()) {
    message.reasons.push_back("a delivery or read report, not a document");
    return KeepMessage(message);
  }
  CollectInnerMessages(*message.mail, message.inner);
  get_qmv_mail_rules(pass_.client(), job_id_, message.sender, message.rules);
  FilterAttachments(message);
  ImportAttachments(message);
  // No batch could be had: the run ends, and the message stays for the next check.
  if (batch_failed_) return DropNewDocuments(message, false);
  // An attachment that failed after StartNewDoc can leave a document without pages; it goes before
  // the batch is saved.
  DropNewDocuments(message, true);
  if (message.added == 0) return KeepMessage(message);
  // Deleting, flagging or moving depends on the save: when FinishMessage fails, the message stays
  // as it was on the server.
  if (FinishMessage(imap, message)) Dispose(imap, message.uid);
}

// Forwarded messages and a digest's entries, and what they carry in turn.
void MailImport::CollectInnerMessages(const IMessage& mail, std::vector<std::unique_ptr<IMessage>>& inner) {
  for (std::unique_ptr<IMessage>& carried : mail.GetInnerMessages()) {
    // Ownership moves into the flat list, each message ahead of what it carries: A holding B,
    // followed by C, gives A, B, C. The recursive call gets a reference to the message itself, not
    // to the vector's slot, so it stays valid while the list grows.
    inner.push_back(std::move(carried));
    CollectInnerMessages(*inner.back(), inner);
  }
}

// A message that gave nothing stays unseen on the server, and its archived copy with the
// reasons in the log and the job's activities; recorded, so that the next check does not
// read it again, only when the archive holds it.
void MailImport::KeepMessage(Message& message) {
  // DropNewDocuments and the steps before it do not always leave a reason, so the log and the
  // activity get a general one.
  if (message.reasons.empty()) message.reasons.push_back("nothing in it to import");
  std::string reasons;
  for (const std::string& reason : message.reasons) reasons += (reasons.empty() ? "" : "; ") + reason;
  Log(LogFormat("\tMessage [%d/%d] kept, nothing imported: %s", message.n, message.count, reasons.c_str()), kMethod,
      __LINE__);
  RecordJobActivity("IMAP: Message kept:" + message.sender, message.subject + ": " + reasons, 3);
  if (message.archived) {
    qmk_imap_imported::record(pass_.client(), {cfg_->name, cfg_->folder, uidvalidity_, message.uid}, "");
  } else {
    Log("\tThe message stays unseen until it can be archived", kMethod, __LINE__);
  }
}

// The documents this message started: those that hold no page (every one when `empty_only`
// is false, after a failure half way) leave the batch again.
void MailImport::DropNewDocuments(Message& message, bool empty_only) {
  if (!batch_) return;
  batch_->EndLastDocument();
  varn_fs& fs = batch_->GetFS();
  // Collected first and removed afterwards, so that removing does not disturb the index and count
  // of the loop. With A known, B holding two pages and C holding none, empty_only drops C, and
  // without it B and C go.
  std::vector<varn_item*> dropped;
  for (int d = 0; d < fs.get_item_count(); ++d) {
    varn_item* document = fs.get_item(d);
    if (!message.known_documents.count(document) && (!empty_only || document->get_item_count() == 0))
      dropped.push_back(document);
  }
  for (varn_item* document : dropped) fs.remove_item(document);
  // Whatever was counted has just left the batch.
  if (!empty_only) message.added = 0;
}

// Writes the message below the input root by job, configuration and day. False, for a missing root
// or a failed write, keeps KeepMessage from recording the message.
bool MailImport::SaveImportedMail(const IMessage& message) {
  if (input_root_.empty()) return false;
  std::string root = input_root_;
  AddPathSeparator(root);
  // One time serves both the folder and the file name, so the two agree even around midnight.
  const std::time_t now = std::time(nullptr);
  const std::string folder =
      root + "Imported/email/" + job_folder_ + "/" + SafeFileName(cfg_->name) + "/" + FormatLocalTime(now, "%Y-%m-%d");
  CreateFolderTree(folder);
  const std::string path = ReserveArchivePath(folder, ArchiveFileName(now, message.GetMessageId()));
  if (path.empty() || !message.SaveMessage(path)) {
    Log("\tThe message cannot be archived in " + folder, kMethod, __LINE__);
    return false;
  }
  return true;
}

// Finds a free name by creating the file, not by looking for it: O_CREAT with O_EXCL does both in
// one step, so two writers cannot get the same path. "x.msg" is tried first, then "x_2.msg" up to
// "x_9999.msg". The empty file stays in place for SaveMessage to fill.
std::string MailImport::ReserveArchivePath(const std::string& folder, const std::string& name) {
  const std::filesystem::path file(name);
  const std::string stem = file.stem().string(), extension = file.extension().string();
  for (int n = 1; n < 10000; ++n) {
    const std::string path = folder + "/" + (n == 1 ? name : stem + "_" + std::to_string(n) + extension);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Another number helps only against a name already taken; a missing folder or a lack of rights
    // would fail the same way each time.
    if (errno != EEXIST) return "";
  }
  return "";
}

// Notes the attachment among the message's reasons and in the job's activities. The batch gets its
// entry only if one is open, which need not be so while the first message is being filtered.
void MailImport::Ignore(Message& message, const std::string& file, const std::string& expression, bool matches) {
  const std::string description = file + (matches ? " (matches '" : " (don't match '") + expression + "')";
  message.reasons.push_back("attachment " + description + ": left out by the mail rules");
  pass_.Log("IMAP: Attachment ignored:" + message.sender, description, 6, job_id_, "job", 0);
  if (batch_) pass_.Log("IMAP: Attachment ignored:" + message.sender, description, 6, batch_->GetGuid(), "batch", 0);
}

// The attachment as the reasons name it: its file name, or its type when it has none.
std::string MailImport::Label(const IAttachment& attachment) {
  const std::string name = attachment.GetFilename();
  return name.empty() ? "attachment without a name (" + attachment.GetContentType() + ")" : "attachment '" + name + "'";
}

void MailImport::FilterAttachments(Message& message) {
  // Gathered into one list before filtering, so the positions in the log run on across the message
  // and those it carries.
  std::vector<std::shared_ptr<IAttachment>> all;
  for (const IMessage* mail : AllMessages(message)) {
    IAttachments attachments = mail->GetAttachments();
    for (int i = 0; i < attachments.GetCount(); ++i) all.push_back(attachments.GetItem(i));
  }
  Log(LogFormat("\t%d attachments", int(all.size())), kMethod, __LINE__);
  for (size_t i = 0; i < all.size(); ++i) {
    const std::shared_ptr<IAttachment>& attachment = all[i];
    const std::string name = attachment->GetFilename();
    const int position = int(i) + 1;
    if (attachment->GetIsInline()) {
      Log(LogFormat("\t attachment %d is an inline attachment \"%s\"", position, name.c_str()), kMethod, __LINE__);
      // Inline parts pass only with these extensions. The list is shorter than the one in
      // ImportAttachment: a png is taken as a real attachment but not as an inline part.
      if (!OneOf(Lower(GetFileExtension(name)), {"pdf", "tiff", "tif", "jpg", "htm", "html", "jpeg"})) {
        Log(LogFormat("\t omitting attachment %d, is an inline attachment \"%s\"", position, name.c_str()), kMethod,
            __LINE__);
        message.reasons.push_back(Label(*attachment) + ": an inline part of the text, not imported");
        continue;
      }
    }
    // This test needs the name alone, so it runs before anything is written to disk. The rule
    // about images needs the file and waits until ImportAttachment has saved it.
    if (const MailRuleIgnore ignored = MailRuleFileNameTest(message.rules, name)) {
      Log(LogFormat("\t attachment %d, ignored: (don't match %s)", position, ignored.expression.c_str()), kMethod,
          __LINE__);
      Ignore(message, name, ignored.expression, ignored.matches);
      continue;
    }
    message.attachments.push_back(attachment);
  }
  Log(LogFormat("\t%d attachments", int(message.attachments.size())), kMethod, __LINE__);
}

// The message itself comes first, then those it carries; page files and attachments follow this
// order.
std::vector<const IMessage*> MailImport::AllMessages(const Message& message) {
  std::vector<const IMessage*> all{message.mail.get()};
  for (const auto& inner : message.inner) all.push_back(inner.get());
  return all;
}

// Has to run before the message's first StartNewDoc. A document started earlier would count as
// known and be neither stamped nor dropped after a fault.
void MailImport::RememberDocuments(Message& message) {
  if (!batch_) return;
  for (int d = 0; d < batch_->GetFS().get_item_count(); ++d)
    message.known_documents.insert(batch_->GetFS().get_item(d));
}

// Without attachments, the pages of the text form a document of their own; otherwise each
// attachment is imported in turn and the pages are appended to the documents they make.
void MailImport::ImportAttachments(Message& message) {
  if (message.attachments.empty()) {
    // The message's pages alone become a document, when they can be made.
    if (!cfg_->body_as_page) {
      message.reasons.push_back("no attachment to import, and the mailbox takes no page of the text");
      return;
    }
    // The pages are made before a batch is asked for, so a failed conversion does not create an
    // empty batch.
    if (!MakePages(message)) return;
    if (!batch_ && !CreateIMAPBatch(message)) return;
    RememberDocuments(message);
    batch_->StartNewDoc();
    int error = 0;
    message.added += ImportMailBody(message, error);
    if (message.added > 0) StampNewDocuments(message);
    return;
  }
  // Covers a batch left open by an earlier message. If there is none yet, ImportAttachment calls
  // this again right after creating one.
  RememberDocuments(message);
  // Stays true until an attachment gets as far as starting a document, so refused ones at the
  // front do not make the first usable one join an earlier message's document.
  bool first = true;
  const int count = int(message.attachments.size());
  for (int n = 0; n < count && !context_.stop_event.IsSet(); ++n) {
    if (ImportAttachment(message, *message.attachments[n], n + 1, count, first)) ++message.added;
    if (batch_failed_) return;
  }
  // ImportAttachment appends the pages when the next document begins; the last document has no
  // successor and gets them here. They are not added to message.added, which the attachment has
  // already raised.
  if (message.in_document > 0) {
    int error = 0;
    ImportMailBody(message, error);
  }
}

// A non-empty refusal serves as the state: each later step runs only while it is empty, and its
// text ends up in the log and among the reasons. True means the attachment gave something to the
// batch.
bool MailImport::ImportAttachment(Message& message, IAttachment& attachment, int n, int count, bool& first) {
  const std::string name = attachment.GetFilename();
  Log(LogFormat("\t attachment %d, file: %s", n, name.c_str()), kMethod, __LINE__);
  C_PreciseTimer timer;
  timer.StartTimer();
  std::string extension = Lower(GetFileExtension(name));
  const std::string temporary = MakeTempFileName("nfx");
  // The core reads a file's kind by its extension.
  std::string path = temporary + "." + (extension.empty() ? "bin" : extension);
  bool added = false;
  std::string refusal;  // why it gave nothing
  if (!attachment.SaveFile("", path)) {
    Log("\tThe attachment cannot be saved\r\n", kMethod, __LINE__);
    refusal = Label(attachment) + ": it cannot be saved";
  } else {
    Log(LogFormat("\t[%d/%d] Downloading attachments: %s\r\n", n, count, path.c_str()), kMethod, __LINE__);
  }
  if (refusal.empty() && !OneOf(extension, {"pdf", "tiff", "tif", "png", "jpg", "htm", "html", "jpeg"})) {
    Log(LogFormat("\tInvalid extension \"%s\" for attachment \"%s\"", extension.c_str(), name.c_str()), kMethod,
        __LINE__);
    refusal = Label(attachment) + ": type not accepted";
  }
  // Needs the saved file, hence its place after SaveFile. An attachment the rules leave out is
  // noted by Ignore, so this path returns before the error reporting below.
  if (refusal.empty() && MailRuleIgnoresImage(message.rules, extension, path)) {
    const std::string& ignore = message.rules["att_ignorefilesregexp"];
    Log(LogFormat("\t attachment %d, ignored: (don't match %s)", n, ignore.c_str()), kMethod, __LINE__);
    Ignore(message, name, ignore, false);
    Remove(path);
    Remove(temporary);
    return false;
  }
  // The batch is created at the first attachment that passed the checks, so a message with nothing
  // usable creates none.
  if (refusal.empty() && !batch_) {
    if (!CreateIMAPBatch(message)) {
      Remove(path);
      Remove(temporary);
      return false;
    }
    RememberDocuments(message);
  }
  if (refusal.empty()) {
    // Example with two attachments where the rule asks for a new document each time: the first
    // starts a document and sets in_document to 1; the second finds 1, has the message's pages
    // appended to that document, starts its own and counts from 0 again.
    const bool new_document = first || MailRuleStartsDocument(message.rules, cfg_->attachments_as_one_doc != 0, name);
    if (new_document) {
      if (message.in_document > 0) {
        int error = 0;
        ImportMailBody(message, error);
      }
      batch_->StartNewDoc();
      message.in_document = 0;
    }
    first = false;
    // From here on the attachment is handled as a PDF. The converter step removes the HTML file,
    // and path then names the PDF or is empty, so the Remove at the end clears the right file.
    if (extension == "htm" || extension == "html") {
      path = ConvertHtmlAttachment(path);
      extension = "pdf";
    }
    // Cleared so that the text read after a failure belongs to this attachment and not to an
    // earlier one.
    batch_->SetLastIntakeError("");
    added = !path.empty() && (extension == "pdf" ? AddPdf(path, name) : AddFileToBatch(path, name, extension));
    if (path.empty()) {
      refusal = Label(attachment) + ": the converter made no page of it";
    } else if (!added) {
      const std::string& reason = batch_->GetLastIntakeError();
      refusal = reason.empty() ? Label(attachment) + ": it gave no page" : reason;
    }
  }
  timer.StopTimer();
  if (added) {
    ++message.in_document;
    StampNewDocuments(message);
    pass_.Log("IMAP: Attachment processed:" + message.sender, name, 6, batch_->GetGuid(), "batch",
              timer.GetTimeInSeconds());
    IntakeStep("mail");  // tests stop the server here, before the message is saved
  } else {
    Log("\t" + refusal, kMethod, __LINE__);
    message.reasons.push_back(refusal);
    // A refusal can come before any batch exists; the log line and the reason above are then all
    // that is left of it.
    if (batch_)
      pass_.Log("IMAP: Error adding attachment:", refusal, 3, batch_->GetGuid(), "batch", timer.GetTimeInSeconds());
  }
  Remove(path);
  Remove(temporary);
  return added;
}

// An HTML attachment as a PDF made by the converter; empty when it made none.
std::string MailImport::ConvertHtmlAttachment(const std::string& path) {
  // The copy gives the converter a name ending in ".html" whatever the attachment had: "x.htm"
  // becomes "x.htm.html".
  const std::string page = path + ".html";
  std::error_code error;
  std::filesystem::copy_file(path, page, std::filesystem::copy_options::overwrite_existing, error);
  const std::string output = MakeTempFileName("nfx");
  RunHtmlConverter(converter_, page, output);
  Remove(page);
  Remove(path);
  // Renamed because a file's kind is read from its extension. Success is judged by the file alone:
  // a missing or empty one counts as no page.
  const std::string pdf = output + ".pdf";
  MoveFileSafe(output, pdf);
  if (!std::filesystem::exists(pdf, error) || std::filesystem::file_size(pdf, error) == 0) {
    Remove(pdf);
    return "";
  }
  return pdf;
}

bool MailImport::AddFileToBatch(const std::string& path, const std::string& name, const std::string& /*extension*/) {
  // Returns of zero and above count as added, and so does -10; other negative values are a
  // refusal.
  const int result = batch_->AddElementToJob(0, path, ImportSpec::Item("SrcDoc", name) + "removeReadonly=true;");
  return result >= 0 || result == -10;
}

// An attached PDF by the job's PDF settings, as the job folders take one.
bool MailImport::AddPdf(const std::string& path, const std::string& name) {
  // Worked on as a copy, so one attachment's name does not carry over to the next.
  PdfImportSettings settings = pdf_->settings;
  settings.intake.source_name = name;
  return varn_ImportPdf(pass_.client(), *batch_, path, settings);
}

// The pages of the message and of the messages it carries, made once; false when the
// converter made none (logged, and the attachments are imported all the same).
bool MailImport::MakePages(Message& message) {
  // One page file for each message. A single success is enough for true; those that failed are
  // added to the reasons once, because later calls skip the loop.
  if (!message.pages_made) {
    message.pages_made = true;
    for (const IMessage* mail : AllMessages(message)) {
      std::string pdf = MailToHtml(*mail, converter_);
      std::error_code missing;
      if (std::filesystem::exists(pdf, missing)) {
        message.pages.push_back(pdf);
      } else {
        Log("\tThe page of the message cannot be made: " + mail->GetSubject(), kMethod, __LINE__);
        message.reasons.push_back("the page of the message '" + mail->GetSubject() + "' cannot be made");
      }
    }
  }
  return !message.pages.empty();
}

// The message's pages are added at the end of each of its documents; the number added.
int MailImport::ImportMailBody(Message& message, int& error) {
  // Switched off means nothing to add, not a failure, so error stays untouched.
  if (!cfg_->body_as_page) return 0;
  if (!MakePages(message)) {
    error = 4;
    return 0;
  }
  PdfIntakeOptions options = pdf_->settings.intake;
  options.source_name = "mail.pdf";
  options.pages = "1-";
  // Counts page files, one for each message converted, not the sheets inside them.
  int added = 0;
  for (const std::string& page : message.pages) {
    if (varn_AddPdfConvertToImageO2Sol(*batch_, page, options) == 1)
      ++added;
    else
      error = 4;
  }
  return added;
}

void MailImport::StampNewDocuments(Message& message) {
  varn_fs& fs = batch_->GetFS();
  for (int d = 0; d < fs.get_item_count(); ++d) {
    varn_item* document = fs.get_item(d);
    // The order of the two tests matters: a known document is skipped before it can enter the
    // stamped set. The insert then fails for one already stamped, so calling this after each
    // attachment writes the fields once per document.
    if (message.known_documents.count(document) || !message.stamped.insert(document).second) continue;
    document->set_FieldValue("imap_FromAddr", message.from);
    document->set_FieldValue("imap_FromMail", message.sender);
    document->set_FieldValue("imap_Subject", message.subject);
    document->set_FieldValue("imap_ToAddr", message.to);
    document->set_FieldValue("imap_BodyText", message.body_text);
  }
}

// The save that holds the message's pages records the message as imported; a server killed
// before it imports the message again, once.
bool MailImport::FinishMessage(IIMAP4& /*imap*/, Message& message) {
  const ImapMessageKey key{cfg_->name, cfg_->folder, uidvalidity_, message.uid};
  if (!batch_) return qmk_imap_imported::record(pass_.client(), key, "") != 0;
  batch_->EndLastDocument();
  // Saved with "increation", the status RecoverInterruptedImports looks for, so a batch cut off
  // later can still be found and closed.
  if (!batch_->Save("increation")) {
    Log("\tBatch can't be saved: " + batch_->GetLastErrorText(), kMethod, __LINE__);
    return false;
  }
  batch_->db_sync_batch();
  // Recorded after the save: the other way round, a stop in between would mark as imported a
  // message whose pages were never stored.
  qmk_imap_imported::record(pass_.client(), key, batch_->GetGuid());
  ++batch_messages_;
  return true;
}

// Deleting makes the other options pointless, so it returns at once.
void MailImport::Dispose(IIMAP4& imap, uint32_t uid) {
  if (cfg_->delete_after_import) {
    imap.DeleteMessages(uid, uid, 0);
    return;
  }
  // The flag is set before the move, because afterwards this UID no longer names the message in
  // the selected folder.
  if (cfg_->mark_as_read) imap.SetFlagsForMessage(uid, 0, IIMAP4::kFlagSeen, IIMAP4::kFlagSet);
  if (!cfg_->move_to_folder.empty() && !imap.MoveMessages(cfg_->move_to_folder, uid, uid, 0))
    Log("Error moving message to " + cfg_->move_to_folder, kMethod, __LINE__);
}

// Builds the name, opens the batch and saves it once so that it exists before pages are added.
// False leaves batch_ null; on both failures batch_failed_ is set and ends the run.
bool MailImport::CreateIMAPBatch(const Message& message) {
  std::string name;
  long long counter = 0;
  if (!cfg_->batch_basename.empty()) {
    name = cfg_->ReplaceVarnVars(cfg_->batch_basename, message.sender, "<" + SenderAddress(message.to) + ">");
    if (name.find(kCounter) != std::string::npos) {
      // With the counter at 7, "Mail-%job_batch_counter%" becomes "Mail-7". The search restarts at
      // the front each time and still ends, as the digits put in cannot contain the placeholder.
      // The job's counter moves on once, however often the placeholder occurs.
      counter = job_->get_batch_current();
      for (size_t at = name.find(kCounter); at != std::string::npos; at = name.find(kCounter))
        name.replace(at, std::string(kCounter).size(), std::to_string(counter));
      job_->BatchName_Inc();
    }
    // Runs after the counter is filled in, so the parser no longer meets that placeholder.
    name = pass_.client().ParseVarnString(name, nullptr, nullptr);
  }
  if (name.empty()) name = kDefaultName;
  Log(LogFormat("Dest batchname: %s", name.c_str()), "CreateIMAPBatch", __LINE__);
  if (name == kDefaultName) {
    batch_ = std::make_unique<C_Varnex_Batch>(pass_.client(), 1, job_.get());
    batch_->SetEdited();
  } else {
    batch_ = std::make_unique<C_Varnex_Batch>(pass_.client(), 1, nullptr);
    if (!batch_->Load(job_folder_, name, 0, 1, "increation")) {
      const bool locked = batch_->GetLastLoadError() == C_Varnex_Batch::load_locked;
      Log((locked ? "Batch can't be loaded (locked): " : "Batch can't be created (locked): ") + job_id_ + "," + name,
          "CreateIMAPBatch", __LINE__);
      batch_.reset();
      batch_failed_ = true;
      return false;
    }
  }
  // Zero means the name used no counter, and the batch then keeps its own.
  if (counter) batch_->SetCounter(counter);
  // Set before the first save: recovery recognises a mail batch by this origin and passes over
  // others.
  batch_->SetOrigin(kOriginMail);
  if (!batch_->Save("increation")) {
    Log("Batch can't be created (locked): " + job_id_ + "," + name, "CreateIMAPBatch", __LINE__);
    batch_.reset();
    batch_failed_ = true;
    return false;
  }
  batch_->db_sync_batch();
  // The limit of max_messages applies to each batch, so the count starts again.
  batch_messages_ = 0;
  if (cfg_->sender_is_owner) {
    qmv_user owner(pass_.client());
    // A sender without a domain, or one no user is found for, leaves the batch without this owner.
    if (HasDomain(message.sender) && owner.load_user("", "", message.sender))
      qmk_batch::set_imap_owner(pass_.client(), batch_->GetGuid(), owner.id());
  }
  // Comes after the owner step and passes the sender's address itself, not a user's id. It applies
  // only where each batch holds one message.
  if (cfg_->max_messages == 1 && Param("imap_demo_mode", "0") == "1")
    qmk_batch::set_imap_owner(pass_.client(), batch_->GetGuid(), message.sender);
  return true;
}

void MailImport::RecoverInterruptedImports() {
  qmk_recordset rs(pass_.client());
  rs.add_param_id("job", job_id_);
  rs.add_param("status", "increation");
  if (!rs.do_select("SELECT batch_name FROM qmv_batches_status WHERE id_job = :job AND status = :status")) return;
  std::vector<std::string> names;
  // The names are read out and the recordset closed before any batch is touched, because closing a
  // batch changes the status this query selects by.
  for (; !rs.is_eof(); rs.move_next()) names.push_back(rs.get_val_string("batch_name"));
  rs.close();
  for (const std::string& name : names) {
    auto batch = std::make_unique<C_Varnex_Batch>(pass_.client(), 0, nullptr);
    // The status alone does not tell where a batch came from, so the origin decides; one that
    // cannot be loaded is passed over.
    if (!batch->Load(job_folder_, name, 0, 0, "") || batch->GetOrigin() != kOriginMail) continue;
    job_ = std::make_unique<C_Varnex_Job>(pass_.client(), 0);
    if (!job_->Load(job_folder_, "", 0, 0)) return;
    Log("\tClosing the interrupted mail import of batch " + name, kMethod, __LINE__);
    // CloseBatch works on the members, so the batch, its job and a running timer are put in place
    // first. The time logged is that of the closing, not of the interrupted import.
    batch_ = std::move(batch);
    run_timer_.StartTimer();
    CloseBatch(false);
  }
  job_.reset();
}

// Ends the open batch, either by deleting it when it is empty or by moving it on to "created".
// Both ways reset batch_, which is what makes the next message create a new one.
void MailImport::CloseBatch(bool /*during_loop*/) {
  if (!batch_) return;
  C_Varnex_Batch& batch = *batch_;
  // The system user stands as owner unless the configuration says the sender owns the batch and a
  // user is found for the address. During recovery no configuration is loaded, so it stays.
  std::string owner = qmv_user::kSystemUserId;
  if (cfg_ && cfg_->sender_is_owner) {
    qmv_user user(pass_.client());
    if (HasDomain(last_sender_) && user.load_user("", "", last_sender_)) owner = user.id();
  }
  // A batch left without documents is deleted, at the end of the run too: nothing without
  // pages goes on to be exported.
  if (batch.GetFS().get_item_count() == 0) {
    // Copied out because the id is still needed after the batch has been deleted.
    const std::string id = batch.GetGuid();
    batch.Delete();
    qmk_batch::remove_batch(pass_.client(), id, owner);
    batch_.reset();
    return;
  }
  // The status is set in two places, the status table and the batch itself; both have to leave
  // "increation" for the batch to count as finished.
  qmk_batch::set_status(pass_.client(), job_->GetGuid(), batch.GetGuid(), batch.GetBatchName(), "created", owner,
                        batch.GetBatchEntityID());
  batch.SetStatus("created");
  batch.Save("");
  batch.db_sync_batch();
  run_timer_.StopTimer();
  const double seconds = run_timer_.GetTimeInSeconds();
  // Logged twice on purpose of lookup: once under the batch's id and once under the job's, with
  // the same duration.
  qmv_user::log_user_activity(pass_.client(), owner, "BatchImport", batch.GetBatchName(), 5, batch.GetGuid(), "batch",
                              seconds);
  qmv_user::log_user_activity(pass_.client(), owner, "BatchImport", batch.GetBatchName(), 5, job_->GetGuid(), "job",
                              seconds);
  batch_.reset();
}
