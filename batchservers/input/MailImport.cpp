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

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr const char* kDefaultName = "<default>";
constexpr const char* kCounter = "%job_batch_counter%";
constexpr const char* kMethod = "ExecuteImapConfiguration";

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool OneOf(const std::string& value, std::initializer_list<const char*> choices) {
  for (const char* choice : choices)
    if (value == choice) return true;
  return false;
}

void Remove(const std::string& path) {
  std::error_code error;
  if (!path.empty()) std::filesystem::remove(path, error);
}

}  // namespace

struct MailImport::PdfOptions {
  PdfImportSettings settings;
};

// What one message brings along while it is handled.
struct MailImport::Message {
  uint32_t uid = 0;
  std::unique_ptr<IMessage> mail;
  std::string from, to, subject, sender, body_text;
  MailRuleMap rules;
  std::vector<std::shared_ptr<IAttachment>> attachments;
  std::set<const varn_item*> known_documents;
  int in_document = 0;   // attachments of this message in the current document
  std::string page_pdf;  // the message's page, made once
  bool page_made = false;
};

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

std::string MailImport::SenderAddress(const std::string& from) {
  const size_t open = from.rfind('<');
  if (open == std::string::npos) return from;
  return from.substr(open + 1, from.size() > open + 1 ? from.size() - open - 2 : 0);
}

std::string MailImport::ImapErrorText(const IIMAP4& imap) {
  return ImapErrorText(imap.GetErrCode(), imap.GetErrDesc(), imap.GetServerResponse());
}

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
      job_ = std::make_unique<C_Varnex_Job>(pass_.client(), 0);
      if (!job_->Load(job_folder_, "", 0, 0)) {
        Log("Job can't be loaded: " + job_id_, kMethod, __LINE__);
        job_.reset();
      } else {
        qmk_db(pass_.client()).qmv_sys_get_param("qmv_input_root", input_root_, "");
        pdf_->settings = varn_PdfImportSettingsOfJob(pass_.client(), job_id_, "200");
        for (size_t i = 0; i < uids.size() && !context_.stop_event.IsSet() && !batch_failed_; ++i)
          ImportMessage(imap, uids[i], int(i) + 1, int(uids.size()));
      }
    }
  }
  if (imap.GetConnected()) imap.Disconnect();
  if (job_) CloseBatch(false);
  Log("////////////// END Checking IMAP configuration: " + cfg_name, kMethod, __LINE__);
}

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
  uidvalidity_ = imap.GetUidValidity();
  converter_ = pass_.client().station_config().mail_import.html_converter;
  converter_ =
      converter_.empty() ? context_.program_folder + "varn_html2pdf" : pass_.client().CheckPathVars(converter_, 0);
  return true;
}

void MailImport::ImportMessage(IIMAP4& imap, uint32_t uid, int n, int count) {
  const ImapMessageKey key{cfg_->name, cfg_->folder, uidvalidity_, uid};
  // Imported before and left unseen on the server: not again.
  if (qmk_imap_imported::is_imported(pass_.client(), key) != 0) {
    Log(LogFormat("\tMessage [%d/%d] already imported", n, count), kMethod, __LINE__);
    return;
  }
  Message message;
  message.uid = uid;
  // Read without marking it: a message is marked only once the save holding it is done, so a
  // server killed meanwhile finds it unseen again.
  message.mail = imap.RetrieveSingleMessage(uid, 0);
  if (!message.mail || imap.GetIsError()) {
    Log("\t" + ImapErrorText(imap) + "\r\n", kMethod, __LINE__);
    return;
  }
  message.from = message.mail->GetFromAddr();
  message.sender = SenderAddress(message.from);
  message.to = message.mail->GetToAddr();
  message.subject = message.mail->GetSubject();
  message.body_text = message.mail->GetAltBodyText();
  if (batch_ && ((cfg_->max_messages > 0 && batch_messages_ >= cfg_->max_messages) ||
                 (cfg_->sender_is_owner && message.sender != last_sender_)))
    CloseBatch(true);
  SaveImportedMail(*message.mail);
  last_sender_ = message.sender;
  Log(LogFormat("\tMessage [%d/%d] From: %s - %s\r\n", n, count, message.sender.c_str(), message.subject.c_str()),
      kMethod, __LINE__);
  get_qmv_mail_rules(pass_.client(), job_id_, message.sender, message.rules);
  FilterAttachments(message);
  ImportAttachments(message);
  // No batch could be had: the run ends, and the message stays for the next check.
  if (!batch_failed_ && FinishMessage(imap, message)) Dispose(imap, uid);
  Remove(message.page_pdf);
}

void MailImport::SaveImportedMail(const IMessage& message) {
  if (input_root_.empty()) return;
  std::string root = input_root_;
  AddPathSeparator(root);
  const std::time_t now = std::time(nullptr);
  const std::string folder =
      root + "Imported/email/" + job_folder_ + "/" + SafeFileName(cfg_->name) + "/" + FormatLocalTime(now, "%Y-%m-%d");
  CreateFolderTree(folder);
  if (!message.SaveMessage(folder + "/" + ArchiveFileName(now, message.GetMessageId())))
    Log("\tThe message cannot be archived in " + folder, kMethod, __LINE__);
}

void MailImport::Ignore(Message& message, const std::string& file, const std::string& expression, bool matches) {
  const std::string description = file + (matches ? " (matches '" : " (don't match '") + expression + "')";
  pass_.Log("IMAP: Attachment ignored:" + message.sender, description, 6, job_id_, "job", 0);
  if (batch_) pass_.Log("IMAP: Attachment ignored:" + message.sender, description, 6, batch_->GetGuid(), "batch", 0);
}

void MailImport::FilterAttachments(Message& message) {
  IAttachments attachments = message.mail->GetAttachments();
  Log(LogFormat("\t%d attachments", attachments.GetCount()), kMethod, __LINE__);
  for (int i = 0; i < attachments.GetCount(); ++i) {
    std::shared_ptr<IAttachment> attachment = attachments.GetItem(i);
    const std::string name = attachment->GetFilename();
    if (attachment->GetIsInline()) {
      Log(LogFormat("\t attachment %d is an inline attachment \"%s\"", i + 1, name.c_str()), kMethod, __LINE__);
      if (!OneOf(Lower(GetFileExtension(name)), {"pdf", "tiff", "tif", "jpg", "htm", "html", "jpeg"})) {
        Log(LogFormat("\t omitting attachment %d, is an inline attachment \"%s\"", i + 1, name.c_str()), kMethod,
            __LINE__);
        continue;
      }
    }
    if (const MailRuleIgnore ignored = MailRuleFileNameTest(message.rules, name)) {
      Log(LogFormat("\t attachment %d, ignored: (don't match %s)", i + 1, ignored.expression.c_str()), kMethod,
          __LINE__);
      Ignore(message, name, ignored.expression, ignored.matches);
      continue;
    }
    message.attachments.push_back(attachment);
  }
  Log(LogFormat("\t%d attachments", int(message.attachments.size())), kMethod, __LINE__);
}

void MailImport::RememberDocuments(Message& message) {
  if (!batch_) return;
  for (int d = 0; d < batch_->GetFS().get_item_count(); ++d)
    message.known_documents.insert(batch_->GetFS().get_item(d));
}

void MailImport::ImportAttachments(Message& message) {
  if (message.attachments.empty()) {
    // The message's page alone becomes a document, when it can be made.
    if (!cfg_->body_as_page || !MakePage(message)) return;
    if (!batch_ && !CreateIMAPBatch(message)) return;
    RememberDocuments(message);
    varn_item* document = batch_->StartNewDoc();
    int error = 0;
    ImportMailBody(message, error);
    if (document->get_item_count() == 0) {
      batch_->EndLastDocument();
      batch_->GetFS().remove_item(document);
      return;
    }
    StampNewDocuments(message);
    return;
  }
  RememberDocuments(message);
  bool first = true;
  const int count = int(message.attachments.size());
  for (int n = 0; n < count && !context_.stop_event.IsSet(); ++n) {
    ImportAttachment(message, *message.attachments[n], n + 1, count, first);
    if (batch_failed_) return;
  }
  if (message.in_document > 0) {
    int error = 0;
    ImportMailBody(message, error);
  }
}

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
  bool failed = false;
  if (!attachment.SaveFile("", path)) {
    Log("\tThe attachment cannot be saved\r\n", kMethod, __LINE__);
    failed = true;
  } else {
    Log(LogFormat("\t[%d/%d] Downloading attachments: %s\r\n", n, count, path.c_str()), kMethod, __LINE__);
  }
  if (!failed && !OneOf(extension, {"pdf", "tiff", "tif", "png", "jpg", "htm", "html", "jpeg"})) {
    Log(LogFormat("\tInvalid extension \"%s\" for attachment \"%s\"", extension.c_str(), name.c_str()), kMethod,
        __LINE__);
    failed = true;
  }
  if (!failed && MailRuleIgnoresImage(message.rules, extension, path)) {
    const std::string& ignore = message.rules["att_ignorefilesregexp"];
    Log(LogFormat("\t attachment %d, ignored: (don't match %s)", n, ignore.c_str()), kMethod, __LINE__);
    Ignore(message, name, ignore, false);
    Remove(path);
    Remove(temporary);
    return false;
  }
  if (!failed && !batch_ && !CreateIMAPBatch(message)) {
    Remove(path);
    Remove(temporary);
    return false;
  }
  if (!failed) {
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
    if (extension == "htm" || extension == "html") {
      const std::string page = path + ".html";
      std::error_code error;
      std::filesystem::copy_file(path, page, std::filesystem::copy_options::overwrite_existing, error);
      const std::string output = MakeTempFileName("nfx");
      RunHtmlConverter(converter_, page, output);
      Remove(page);
      Remove(path);
      path = output + ".pdf";
      MoveFileSafe(output, path);
      extension = "pdf";
    }
    added = extension == "pdf" ? AddPdf(path, name) : AddFileToBatch(path, name, extension);
    if (!added && !batch_->GetLastIntakeError().empty()) Log("\t" + batch_->GetLastIntakeError(), kMethod, __LINE__);
  }
  timer.StopTimer();
  if (added) {
    ++message.in_document;
    StampNewDocuments(message);
    pass_.Log("IMAP: Attachment processed:" + message.sender, name, 6, batch_->GetGuid(), "batch",
              timer.GetTimeInSeconds());
    IntakeStep("mail");  // tests stop the server here, before the message is saved
  } else if (batch_) {
    pass_.Log("IMAP: Error adding attachment:", name, 3, batch_->GetGuid(), "batch", timer.GetTimeInSeconds());
  }
  Remove(path);
  Remove(temporary);
  return added;
}

bool MailImport::AddFileToBatch(const std::string& path, const std::string& name, const std::string& /*extension*/) {
  const int result = batch_->AddElementToJob(0, path, ImportSpec::Item("SrcDoc", name) + "removeReadonly=true;");
  return result >= 0 || result == -10;
}

// An attached PDF by the job's PDF settings, as the job folders take one.
bool MailImport::AddPdf(const std::string& path, const std::string& name) {
  PdfImportSettings settings = pdf_->settings;
  settings.intake.source_name = name;
  return varn_ImportPdf(pass_.client(), *batch_, path, settings);
}

// The message's page, made once; false when the converter made none (logged, and the
// attachments are imported all the same).
bool MailImport::MakePage(Message& message) {
  if (!message.page_made) {
    message.page_made = true;
    message.page_pdf = MailToHtml(*message.mail, converter_);
    std::error_code missing;
    if (!std::filesystem::exists(message.page_pdf, missing)) {
      Log("\tThe page of the message cannot be made: " + message.subject, kMethod, __LINE__);
      message.page_pdf.clear();
    }
  }
  return !message.page_pdf.empty();
}

// The message's page is added at the end of each of its documents.
void MailImport::ImportMailBody(Message& message, int& error) {
  if (!cfg_->body_as_page) return;
  if (!MakePage(message)) {
    error = 4;
    return;
  }
  PdfIntakeOptions options = pdf_->settings.intake;
  options.source_name = "mail.pdf";
  options.pages = "1-";
  if (varn_AddPdfConvertToImageO2Sol(*batch_, message.page_pdf, options) != 1) error = 4;
}

void MailImport::StampNewDocuments(Message& message) {
  varn_fs& fs = batch_->GetFS();
  for (int d = 0; d < fs.get_item_count(); ++d) {
    varn_item* document = fs.get_item(d);
    if (!message.known_documents.insert(document).second) continue;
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
  if (!batch_->Save("increation")) {
    Log("\tBatch can't be saved: " + batch_->GetLastErrorText(), kMethod, __LINE__);
    return false;
  }
  batch_->db_sync_batch();
  qmk_imap_imported::record(pass_.client(), key, batch_->GetGuid());
  ++batch_messages_;
  return true;
}

void MailImport::Dispose(IIMAP4& imap, uint32_t uid) {
  if (cfg_->delete_after_import) {
    imap.DeleteMessages(uid, uid, 0);
    return;
  }
  if (cfg_->mark_as_read) imap.SetFlagsForMessage(uid, 0, IIMAP4::kFlagSeen, IIMAP4::kFlagSet);
  if (!cfg_->move_to_folder.empty() && !imap.MoveMessages(cfg_->move_to_folder, uid, uid, 0))
    Log("Error moving message to " + cfg_->move_to_folder, kMethod, __LINE__);
}

bool MailImport::CreateIMAPBatch(const Message& message) {
  std::string name;
  long long counter = 0;
  if (!cfg_->batch_basename.empty()) {
    name = cfg_->ReplaceVarnVars(cfg_->batch_basename, message.sender, "<" + SenderAddress(message.to) + ">");
    if (name.find(kCounter) != std::string::npos) {
      counter = job_->get_batch_current();
      for (size_t at = name.find(kCounter); at != std::string::npos; at = name.find(kCounter))
        name.replace(at, std::string(kCounter).size(), std::to_string(counter));
      job_->BatchName_Inc();
    }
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
  if (counter) batch_->SetCounter(counter);
  batch_->SetOrigin(kOriginMail);
  if (!batch_->Save("increation")) {
    Log("Batch can't be created (locked): " + job_id_ + "," + name, "CreateIMAPBatch", __LINE__);
    batch_.reset();
    batch_failed_ = true;
    return false;
  }
  batch_->db_sync_batch();
  batch_messages_ = 0;
  if (cfg_->sender_is_owner) {
    qmv_user owner(pass_.client());
    if (owner.load_user("", "", message.sender))
      qmk_batch::set_imap_owner(pass_.client(), batch_->GetGuid(), owner.id());
  }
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
  for (; !rs.is_eof(); rs.move_next()) names.push_back(rs.get_val_string("batch_name"));
  rs.close();
  for (const std::string& name : names) {
    auto batch = std::make_unique<C_Varnex_Batch>(pass_.client(), 0, nullptr);
    if (!batch->Load(job_folder_, name, 0, 0, "") || batch->GetOrigin() != kOriginMail) continue;
    job_ = std::make_unique<C_Varnex_Job>(pass_.client(), 0);
    if (!job_->Load(job_folder_, "", 0, 0)) return;
    Log("\tClosing the interrupted mail import of batch " + name, kMethod, __LINE__);
    batch_ = std::move(batch);
    run_timer_.StartTimer();
    CloseBatch(false);
  }
  job_.reset();
}

void MailImport::CloseBatch(bool during_loop) {
  if (!batch_) return;
  C_Varnex_Batch& batch = *batch_;
  std::string owner = qmv_user::kSystemUserId;
  if (cfg_ && cfg_->sender_is_owner) {
    qmv_user user(pass_.client());
    if (user.load_user("", "", last_sender_)) owner = user.id();
  }
  if (during_loop && batch.GetFS().get_item_count() == 0) {
    const std::string id = batch.GetGuid();
    batch.Delete();
    qmk_batch::remove_batch(pass_.client(), id, owner);
    batch_.reset();
    return;
  }
  qmk_batch::set_status(pass_.client(), job_->GetGuid(), batch.GetGuid(), batch.GetBatchName(), "created", owner,
                        batch.GetBatchEntityID());
  batch.SetStatus("created");
  batch.Save("");
  batch.db_sync_batch();
  run_timer_.StopTimer();
  const double seconds = run_timer_.GetTimeInSeconds();
  qmv_user::log_user_activity(pass_.client(), owner, "BatchImport", batch.GetBatchName(), 5, batch.GetGuid(), "batch",
                              seconds);
  qmv_user::log_user_activity(pass_.client(), owner, "BatchImport", batch.GetBatchName(), 5, job_->GetGuid(), "job",
                              seconds);
  batch_.reset();
}
