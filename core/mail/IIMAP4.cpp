/*
 * Runs one IMAP session in which vmime logs in, opens folders and fetches messages, and commands
 * sent as text do the rest. Connect comes first, then SelectMailbox, which opens the mailbox
 * twice: as vmime's folder for reading, and on the store's connection for searching, flagging,
 * deleting and moving. The mailbox operations clear the last error, check the session and let
 * FailOn turn an exception into a stored code, so a caller sees 0, null or an empty result and
 * then asks for the error.
 */
#include "IIMAP4.h"

#include "VmimeSupport.h"

#include <vmime/net/imap/IMAPCommand.hpp>
#include <vmime/net/imap/IMAPConnection.hpp>
#include <vmime/net/imap/IMAPFolder.hpp>
#include <vmime/net/imap/IMAPParser.hpp>
#include <vmime/net/imap/IMAPStore.hpp>
#include <vmime/net/imap/IMAPUtils.hpp>

#include <netdb.h>

#include <cctype>
#include <optional>

namespace imap = vmime::net::imap;

// The header only declares this type, so its users need no vmime headers. folder stays null until
// SelectMailbox has opened one, which is what the operations test for.
struct IIMAP4::Session {
  vmime::shared_ptr<vmime::net::session> session;
  vmime::shared_ptr<vmime::net::store> store;
  vmime::shared_ptr<vmime::net::folder> folder;

  vmime::shared_ptr<imap::IMAPConnection> connection() {
    // The cast holds because Connect creates only "imap" and "imaps" stores.
    return vmime::dynamicCast<imap::IMAPStore>(store)->getConnection();
  }
};

// The parts of a server answer that outlive vmime's parsed response; ok is true only for a tagged
// OK.
struct IIMAP4::Reply {
  bool ok = false;
  std::string text;
  std::vector<uint32_t> numbers;  // of an untagged SEARCH answer
};

namespace {

// Asked before vmime connects, so that an unknown name gets its own error code instead of a
// general connection failure.
bool HostResolves(const std::string& host) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return false;
  freeaddrinfo(found);
  return true;
}

// A search key is a word of letters (UNSEEN, ALL, …): nothing else reaches the command.
std::optional<std::string> SearchKey(const std::string& criteria) {
  std::string key;
  for (char c : criteria) {
    // Digits, quotes and line breaks end in nullopt, so the criteria can add neither arguments nor
    // a second command. "unseen" comes out as "UNSEEN".
    if (!std::isalpha(static_cast<unsigned char>(c)) && c != ' ') return std::nullopt;
    key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (key.empty()) return std::nullopt;
  return key;
}

// A mailbox name as an IMAP argument: modified UTF-7, quoted.
std::string QuotedMailbox(const std::string& name) {
  return imap::IMAPUtils::quoteString(
      imap::IMAPUtils::toModifiedUTF7('/', vmime::net::folder::path::component(name, vmime::charsets::UTF_8)));
}

// Refuses control characters, above all CR and LF, which would end the command line early. The
// bytes are read as unsigned so that UTF-8 letters (0x80 and up) pass; as signed values they would
// be negative and fall below the blank.
bool PlainName(const std::string& name) {
  for (unsigned char c : name)
    if (c < ' ' || c == 0x7f) return false;
  return true;
}

}  // namespace

IIMAP4::IIMAP4() = default;

// Defined here because deleting the Session needs its complete type.
IIMAP4::~IIMAP4() { Disconnect(); }

void IIMAP4::ClearError() {
  error_code_ = kNoError;
  error_desc_.clear();
  server_response_.clear();
}

// The 0 it returns is the callers' failure result, so they can report and leave in one statement.
int IIMAP4::Fail(int code, const std::string& description, const std::string& response) {
  error_code_ = code;
  error_desc_ = description;
  server_response_ = response;
  return 0;
}

// Maps an exception to an error code. The first type that matches decides, and whatever is not
// listed ends as kConnectionError.
int IIMAP4::FailOn(const std::exception& error) {
  if (auto* e = dynamic_cast<const vmime::exceptions::authentication_error*>(&error))
    return Fail(kLoginRefused, "The server refused the login", e->response());
  if (auto* e = dynamic_cast<const vmime::exceptions::command_error*>(&error))
    return Fail(kNegativeReply, e->what(), e->response());
  if (dynamic_cast<const vmime::exceptions::operation_timed_out*>(&error)) return Fail(kTimeout, error.what());
  if (dynamic_cast<const vmime::exceptions::connection_greeting_error*>(&error)) return Fail(kAborted, error.what());
  if (dynamic_cast<const vmime::security::cert::certificateException*>(&error))
    return Fail(kCertificate, std::string("The server's certificate is not trusted: ") + error.what());
  // If the store still counts as connected, a running session broke off (6); otherwise none came
  // about (4).
  if (dynamic_cast<const vmime::exceptions::socket_exception*>(&error) ||
      dynamic_cast<const vmime::exceptions::connection_error*>(&error))
    return Fail(session_ && session_->store && session_->store->isConnected() ? kAborted : kServiceUnavailable,
                error.what());
  if (dynamic_cast<const vmime::exceptions::not_connected*>(&error)) return Fail(kNotConnected, error.what());
  return Fail(kConnectionError, error.what());
}

int IIMAP4::Connect() {
  Disconnect();
  ClearError();
  if (!HostResolves(server_)) return Fail(kUnknownHost, "No machine under this name");
  InitVmime();
  // With autoset the port decides: 993 speaks TLS from the first byte, 143 starts plain and goes
  // on to STARTTLS. Without autoset the starttls setting decides, whatever the port.
  const bool tls_now = ssl_.enabled() && (ssl_.autoset() ? port_ == 993 : !ssl_.starttls());
  const bool starttls = ssl_.enabled() && !tls_now;
  try {
    session_ = std::make_unique<Session>();
    session_->session = vmime::net::session::create();
    session_->store = session_->session->getStore(vmime::utility::url(tls_now ? "imaps" : "imap", server_, port_));
    auto& store = *session_->store;
    store.setProperty("options.need-authentication", true);
    store.setProperty("auth.username", user_);
    store.setProperty("auth.password", password_);
    store.setProperty("connection.tls", starttls);
    store.setProperty("connection.tls.required", starttls && !ssl_.autoset());
    store.setCertificateVerifier(MailCertificateVerifier(ca_file_));
    store.setTimeoutHandlerFactory(MailTimeouts());
    store.connect();
    return 1;
  } catch (const std::exception& e) {
    // FailOn looks at the session to tell a broken connection from a failed one, so it must run
    // before the reset.
    FailOn(e);
    session_.reset();
    return 0;
  }
}

int IIMAP4::SelectMailbox(const std::string& folder) {
  ClearError();
  if (!GetConnected()) return Fail(kNotConnected, "Not connected");
  if (!PlainName(folder)) return Fail(kNegativeReply, "Invalid folder name");
  try {
    vmime::net::folder::path path;
    path.appendComponent(vmime::net::folder::path::component(folder, vmime::charsets::UTF_8));
    auto opened = session_->store->getFolder(path);
    opened->open(vmime::net::folder::MODE_READ_WRITE);
    // Stored only after open has succeeded; a failed open leaves the former folder in place.
    session_->folder = opened;
    uidvalidity_ = vmime::dynamicCast<imap::IMAPFolder>(opened)->getUIDValidity();
    // vmime gives an open folder a connection of its own, out of reach; the commands vmime
    // lacks (UID SEARCH, UID EXPUNGE, MOVE) run on the store's connection, which selects the
    // same mailbox for them.
    return CheckReply(Command("SELECT " + QuotedMailbox(folder)));
  } catch (const std::exception& e) {
    return FailOn(e);
  }
}

int IIMAP4::GetMessageCount() {
  ClearError();
  if (!session_ || !session_->folder) return Fail(kNotConnected, "No mailbox selected");
  try {
    return static_cast<int>(session_->folder->getMessageCount());
  } catch (const std::exception& e) {
    return FailOn(e);
  }
}

// Sends one command and reads its complete answer. SEARCH results are collected on the way:
// "SEARCH 4 7 9" gives the numbers 4, 7 and 9, while other untagged data is skipped.
IIMAP4::Reply IIMAP4::Command(const std::string& text) {
  auto connection = session_->connection();
  connection->sendCommand(imap::IMAPCommand::createCommand(text));
  // Owns the parsed answer; the pointers taken from it below are valid only while it lives, so
  // Reply gets copies.
  std::unique_ptr<imap::IMAPParser::response> response(connection->readResponse());
  Reply reply;
  for (const auto* data : response->continue_req_or_response_data()) {
    const auto* response_data = data->response_data();
    if (!response_data || !response_data->mailbox_data()) continue;
    const auto* mailbox = response_data->mailbox_data();
    if (mailbox->type() != imap::IMAPParser::mailbox_data::SEARCH) continue;
    for (const auto* number : mailbox->search_nz_number_list())
      reply.numbers.push_back(static_cast<uint32_t>(number->value()));
  }
  const auto* done = response->response_done();
  const auto* tagged = done ? done->response_tagged() : nullptr;
  const auto* state = tagged ? tagged->resp_cond_state() : nullptr;
  // NO, BAD and an answer without a tagged status line all leave ok false.
  reply.ok = state && state->status() == imap::IMAPParser::resp_cond_state::OK;
  if (state && state->resp_text()) reply.text = state->resp_text()->text();
  return reply;
}

// Stores an error only on refusal, keeping the server's own words as the response; on success the
// cleared state stands.
int IIMAP4::CheckReply(const Reply& reply) {
  if (reply.ok) return 1;
  return Fail(kNegativeReply, "The server returned negative reply", reply.text);
}

std::vector<uint32_t> IIMAP4::Search(int /*by_uid*/, const std::string& criteria, const std::string& /*charset*/) {
  ClearError();
  if (!session_ || !session_->folder) {
    Fail(kNotConnected, "No mailbox selected");
    return {};
  }
  std::optional<std::string> key = SearchKey(criteria);
  if (!key) {
    Fail(kNegativeReply, "Unknown search criteria: " + criteria);
    return {};
  }
  try {
    // The UID prefix makes the server answer with UIDs instead of sequence numbers, which shift
    // when a message is expunged.
    Reply reply = Command("UID SEARCH " + *key);
    if (!CheckReply(reply)) return {};
    return reply.numbers;
  } catch (const std::exception& e) {
    FailOn(e);
    return {};
  }
}

std::unique_ptr<IMessage> IIMAP4::RetrieveSingleMessage(uint32_t uid, int /*flag*/) {
  ClearError();
  if (!session_ || !session_->folder) {
    Fail(kNotConnected, "No mailbox selected");
    return nullptr;
  }
  try {
    auto messages = session_->folder->getMessages(vmime::net::messageSet::byUID(uid));
    // A UID that has vanished since the search shows as an empty list here, and gets its own code
    // so that a caller can tell it from a broken connection.
    if (messages.empty()) {
      Fail(kNoSuchMessage, "No message with UID " + std::to_string(uid));
      return nullptr;
    }
    std::string raw;
    vmime::utility::outputStreamStringAdapter out(raw);
    // 0 and the largest size_t ask for the whole message; the final true is the peek option,
    // without which the fetch would mark the message as seen.
    messages.front()->extract(out, nullptr, 0, static_cast<size_t>(-1), true);
    return std::make_unique<IMessage>(std::move(raw));
  } catch (const std::exception& e) {
    FailOn(e);
    return nullptr;
  }
}

std::string IIMAP4::GetEnvelopeFrom(uint32_t uid) {
  ClearError();
  if (!session_ || !session_->folder) {
    Fail(kNotConnected, "No mailbox selected");
    return "";
  }
  try {
    auto messages = session_->folder->getMessages(vmime::net::messageSet::byUID(uid));
    if (messages.empty()) {
      Fail(kNoSuchMessage, "No message with UID " + std::to_string(uid));
      return "";
    }
    // The header has to be fetched before getHeader can be used, and the envelope is enough for
    // the From address.
    session_->folder->fetchMessages(messages, vmime::net::fetchAttributes(vmime::net::fetchAttributes::ENVELOPE));
    auto from = messages.front()->getHeader()->From()->getValue<vmime::mailbox>();
    return from ? from->getEmail().toString() : "";
  } catch (const std::exception& e) {
    FailOn(e);
    return "";
  }
}

int IIMAP4::SetFlagsForMessage(uint32_t uid, int /*by_uid*/, int flags, int action) {
  ClearError();
  if (!session_ || !session_->folder) return Fail(kNotConnected, "No mailbox selected");
  // Only the seen flag (32) with set (1) or clear (2) is accepted; other values are refused before
  // anything is sent.
  if (flags != kFlagSeen || (action != kFlagSet && action != kFlagClear))
    return Fail(kNegativeReply, "Unsupported flag change");
  try {
    // UID 42 with action 2 sends "UID STORE 42 -FLAGS.SILENT (\Seen)". SILENT asks the server not
    // to list the new flags, as only the tagged status is read.
    return CheckReply(
        Command("UID STORE " + std::to_string(uid) + (action == kFlagSet ? " +" : " -") + "FLAGS.SILENT (\\Seen)"));
  } catch (const std::exception& e) {
    return FailOn(e);
  }
}

// 5 and 5 give "5", 5 and 9 give "5:9". UIDs inside a range that no longer exist are passed over
// by the server.
std::string IIMAP4::UidRange(uint32_t first, uint32_t last) const {
  return first == last ? std::to_string(first) : std::to_string(first) + ":" + std::to_string(last);
}

// vmime's own delete expunges the whole mailbox: the marked UIDs are expunged alone here
// (UID EXPUNGE of UIDPLUS; a server without it expunges every deleted message).
int IIMAP4::DeleteMessages(uint32_t first, uint32_t last, int /*by_uid*/) {
  ClearError();
  if (!session_ || !session_->folder) return Fail(kNotConnected, "No mailbox selected");
  try {
    const std::string range = UidRange(first, last);
    // Expunging removes only messages marked as deleted, so the marking has to succeed first; if
    // it is refused, nothing is expunged.
    if (!CheckReply(Command("UID STORE " + range + " +FLAGS.SILENT (\\Deleted)"))) return 0;
    return CheckReply(Command(HasCapability("UIDPLUS") ? "UID EXPUNGE " + range : "EXPUNGE"));
  } catch (const std::exception& e) {
    return FailOn(e);
  }
}

int IIMAP4::MoveMessages(const std::string& folder, uint32_t first, uint32_t last, int by_uid) {
  ClearError();
  if (!session_ || !session_->folder) return Fail(kNotConnected, "No mailbox selected");
  if (!PlainName(folder)) return Fail(kNegativeReply, "Invalid folder name");
  try {
    const std::string mailbox = QuotedMailbox(folder);
    const std::string range = UidRange(first, last);
    if (HasCapability("MOVE")) return CheckReply(Command("UID MOVE " + range + " " + mailbox));
    // Without MOVE the messages are copied first, and a refused copy returns before the delete, so
    // the originals stay.
    if (!CheckReply(Command("UID COPY " + range + " " + mailbox))) return 0;
    // Starts with a cleared error of its own; if it fails, the result and error are those of the
    // delete, and the copies remain in the target folder.
    return DeleteMessages(first, last, by_uid);
  } catch (const std::exception& e) {
    return FailOn(e);
  }
}

// A failed query counts as a missing capability, so callers take their fallback; the stored error
// is not touched.
bool IIMAP4::HasCapability(const std::string& capability) {
  if (!GetConnected()) return false;
  try {
    return session_->connection()->hasCapability(capability);
  } catch (const std::exception&) {
    return false;
  }
}

int IIMAP4::GetConnected() const { return session_ && session_->store && session_->store->isConnected() ? 1 : 0; }

// Harmless when nothing is connected, which lets Connect and the destructor call it without a
// check. It leaves the last error readable.
void IIMAP4::Disconnect() {
  if (!session_) return;
  try {
    // The folder is closed before the store it belongs to, and false closes it without expunging
    // messages marked as deleted.
    if (session_->folder && session_->folder->isOpen()) session_->folder->close(false);
    if (session_->store && session_->store->isConnected()) session_->store->disconnect();
  } catch (const std::exception&) {
    // The connection is gone either way.
  }
  session_.reset();
}
