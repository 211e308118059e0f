/*
 * Builds MIME messages as strings and exchanges them with an IMAP server through vmime, so that a
 * test can fill a mailbox and look at it afterwards. A Mail with its attachments becomes raw text
 * in Build, Append uploads that text, and Count and SeenBySubject read the folder's state back.
 * Each of these server calls opens its own connection through Open and disconnects at its end, so
 * they share no session. The port is read from the fixture's folder at every connection, so
 * VARN_TEST_IMAP_DIR must be set by then.
 */
#pragma once
// The Dovecot of the "imap" fixture as the tests reach it: its ports, the CA file its
// certificate passes, each test's own mailbox user ("mbox01" … "mbox60", password "secret"),
// messages built with their attachments and put in by IMAP APPEND.

#include <gtest/gtest.h>
#include <vmime/platforms/posix/posixHandler.hpp>
#include <vmime/vmime.hpp>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace test_mailbox {

// With the variable unset the result is a path in the root folder, such as "/imap_port".
inline std::string FixtureFile(const std::string& name) {
  const char* dir = std::getenv("VARN_TEST_IMAP_DIR");
  return std::string(dir ? dir : "") + "/" + name;
}

inline int Port(const char* which = "imap_port") {
  std::ifstream in(FixtureFile(which));
  // Stays 0 when the file cannot be opened.
  int port = 0;
  in >> port;
  return port;
}

inline std::string CaFile() { return FixtureFile("ca.pem"); }
inline constexpr const char* kPassword = "secret";

// The name is pasted between quotes as it stands, so it must hold no quote or line break; the
// content is raw bytes, which Build encodes.
struct Attachment {
  std::string name;
  std::string content;
  std::string type = "application/pdf";
  bool is_inline = false;
};

struct Mail {
  std::string from = "Ana Remitente <ana@example.org>";
  std::string to = "Entrada <entrada@example.org>";
  std::string subject = "Facturas";
  std::string text = "Buenos dias\r\nadjunto las facturas";
  std::string html;        // an HTML body instead of the text
  std::string message_id;  // empty: one of vmime's
  std::vector<Attachment> attachments;
};

// Open runs this for every connection, and call_once installs the platform handler just the first
// time.
inline void InitVmime() {
  static std::once_flag once;
  std::call_once(once, [] { vmime::platform::setHandler<vmime::platforms::posix::posixHandler>(); });
}

// Three bytes make 24 bits, written as four 6-bit characters, with "=" for each missing byte: "Ma"
// gives the indexes 19, 22 and 4, so "TWE=".
inline std::string Base64Lines(const std::string& data) {
  static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t line = 0;
  for (size_t i = 0; i < data.size(); i += 3) {
    // Where char is signed, a byte from 0x80 up would be negative without the cast, and its sign
    // bits would spoil the bytes already in n.
    uint32_t n = static_cast<unsigned char>(data[i]) << 16;
    if (i + 1 < data.size()) n |= static_cast<unsigned char>(data[i + 1]) << 8;
    if (i + 2 < data.size()) n |= static_cast<unsigned char>(data[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < data.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < data.size() ? kAlphabet[n & 63] : '=';
    // 19 groups of 4 characters are 76, the longest base64 line MIME allows.
    if (++line == 19) {
      out += "\r\n";
      line = 0;
    }
  }
  return out + "\r\n";
}

// The message as sent: a text (or HTML with its text) body and the attachments, in MIME.
inline std::string Build(const Mail& mail) {
  static int counter = 0;
  // The process id separates test processes and the counter the messages within one; a given id
  // must bring its own angle brackets.
  const std::string id = mail.message_id.empty()
                             ? "<" + std::to_string(::getpid()) + "." + std::to_string(++counter) + "@test.example.org>"
                             : mail.message_id;
  std::string raw = "From: " + mail.from + "\r\nTo: " + mail.to + "\r\nSubject: " + mail.subject +
                    "\r\nMessage-ID: " + id + "\r\nMIME-Version: 1.0\r\n" +
                    "Content-Type: multipart/mixed; boundary=\"outer-b\"\r\n\r\n--outer-b\r\n";
  const std::string text_part =
      "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + mail.text + "\r\n";
  if (mail.html.empty()) {
    raw += text_part;
  } else {
    // The plain text goes before the HTML, as MIME puts the preferred alternative last; the inner
    // boundary must differ from the outer one.
    raw += "Content-Type: multipart/alternative; boundary=\"alt-b\"\r\n\r\n--alt-b\r\n" + text_part +
           "--alt-b\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + mail.html +
           "\r\n--alt-b--\r\n";
  }
  // Base64Lines ends with a line break, even for empty content, so the next boundary starts its
  // own line.
  for (const Attachment& a : mail.attachments)
    raw += "--outer-b\r\nContent-Type: " + a.type + "; name=\"" + a.name +
           "\"\r\nContent-Disposition: " + (a.is_inline ? "inline" : "attachment") + "; filename=\"" + a.name +
           "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + Base64Lines(a.content);
  return raw + "--outer-b--\r\n";
}

// Returns a connected store that the caller must disconnect; the properties are set first because
// connect logs in with them.
inline vmime::shared_ptr<vmime::net::store> Open(const std::string& user) {
  InitVmime();
  auto session = vmime::net::session::create();
  auto store = session->getStore(vmime::utility::url("imap", "127.0.0.1", Port()));
  store->setProperty("options.need-authentication", true);
  store->setProperty("auth.username", user);
  store->setProperty("auth.password", std::string(kPassword));
  store->connect();
  return store;
}

// The name is a single path component, so a separator in it does not lead to a subfolder; the
// caller opens the folder.
inline vmime::shared_ptr<vmime::net::folder> Folder(vmime::net::store& store, const std::string& name) {
  vmime::net::folder::path path;
  path.appendComponent(vmime::net::folder::path::component(name));
  return store.getFolder(path);
}

// Puts the messages into the user's folder by IMAP APPEND, unseen.
inline void Append(const std::string& user, const std::vector<std::string>& raws, const std::string& folder = "INBOX") {
  auto store = Open(user);
  auto box = Folder(*store, folder);
  box->open(vmime::net::folder::MODE_READ_WRITE);
  for (const std::string& raw : raws) {
    vmime::utility::inputStreamStringAdapter in(raw);
    // APPEND announces the size before the data; flags 0 leave the message unseen.
    box->addMessage(in, raw.size(), 0);
  }
  box->close(false);
  store->disconnect();
}

// How many messages the folder holds, and how many of them are unseen.
struct Counts {
  size_t all = 0;
  size_t unseen = 0;
};

inline Counts Count(const std::string& user, const std::string& folder = "INBOX") {
  auto store = Open(user);
  auto box = Folder(*store, folder);
  Counts counts;
  // Asks for the numbers without opening the folder.
  box->status(counts.all, counts.unseen);
  store->disconnect();
  return counts;
}

// Whether each message of the folder is seen, by its subject.
inline std::map<std::string, bool> SeenBySubject(const std::string& user, const std::string& folder = "INBOX") {
  auto store = Open(user);
  auto box = Folder(*store, folder);
  // Read-only, so that looking does not change the flags.
  box->open(vmime::net::folder::MODE_READ_ONLY);
  std::map<std::string, bool> seen;
  // An empty folder has no message 1 for the range, where -1 means the last message.
  if (box->getMessageCount() > 0) {
    auto messages = box->getMessages(vmime::net::messageSet::byNumber(1, -1));
    // The subject and the flags can be read from a message only after this fetch.
    box->fetchMessages(messages, vmime::net::fetchAttributes(vmime::net::fetchAttributes::ENVELOPE |
                                                             vmime::net::fetchAttributes::FLAGS));
    for (const auto& message : messages) {
      auto subject = message->getHeader()->Subject()->getValue<vmime::text>();
      // Messages with the same subject share one entry, and the last one wins.
      seen[subject ? subject->getConvertedText(vmime::charsets::UTF_8) : ""] =
          (message->getFlags() & vmime::net::message::FLAG_SEEN) != 0;
    }
  }
  box->close(false);
  store->disconnect();
  return seen;
}

// Empties the folder, so that a test starts from nothing even after an earlier run.
inline void Clear(const std::string& user, const std::string& folder = "INBOX") {
  auto store = Open(user);
  auto box = Folder(*store, folder);
  box->open(vmime::net::folder::MODE_READ_WRITE);
  if (box->getMessageCount() > 0) {
    // This only marks the messages as deleted; expunge removes them.
    box->deleteMessages(vmime::net::messageSet::byNumber(1, -1));
    box->expunge();
  }
  box->close(true);
  store->disconnect();
}

}  // namespace test_mailbox
