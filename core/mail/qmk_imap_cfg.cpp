/*
 * Loads, stores, lists and deletes mail-import configurations as rows of qmv_imap_cfgs, and fills
 * their placeholders into texts. Two tables pair each column with a member of the record, and
 * fromXML and toXml both loop over them, so the two directions stay in step. The name and the
 * password are handled apart: the name is the row's key, and the password passes through CoreSeal
 * on its way in and out. The database work of each operation runs inside CoreGuard under the
 * operation's name.
 */
#include "qmk_imap_cfg.h"

#include "client/varn_client.h"
#include "db/DbConnection.h"
#include "db/DbDialect.h"
#include "db/qmk_recordset.h"
#include "log/CoreLog.h"
#include "users/CoreSeal.h"

#include <stdexcept>

namespace {

// The integer fields by column, in the order of the record.
struct IntField {
  const char* column;
  // A pointer to member names the field without an object; this->*member then reaches it in a
  // given record.
  int qmk_imap_cfg::*member;
};
// An entry added here is both loaded and stored, so its column has to exist in qmv_imap_cfgs.
constexpr IntField kIntFields[] = {
    {"port", &qmk_imap_cfg::port},
    {"use_ssl", &qmk_imap_cfg::use_ssl},
    {"use_starttls", &qmk_imap_cfg::use_starttls},
    {"ssl_protocol", &qmk_imap_cfg::ssl_protocol},
    {"autoset_port_ssl", &qmk_imap_cfg::autoset_port_ssl},
    {"check_interval", &qmk_imap_cfg::check_interval},
    {"max_messages", &qmk_imap_cfg::max_messages},
    {"active", &qmk_imap_cfg::active},
    {"delete_after_import", &qmk_imap_cfg::delete_after_import},
    {"mark_as_read", &qmk_imap_cfg::mark_as_read},
    {"error_to_sender", &qmk_imap_cfg::error_to_sender},
    {"body_as_page", &qmk_imap_cfg::body_as_page},
    {"attachments_as_one_doc", &qmk_imap_cfg::attachments_as_one_doc},
    {"sender_is_owner", &qmk_imap_cfg::sender_is_owner},
};

// Separate from IntField because the member's type is part of the pointer's type. The name and the
// password are left out of the table on purpose, as neither is stored like a plain column.
struct TextField {
  const char* column;
  std::string qmk_imap_cfg::*member;
};
constexpr TextField kTextFields[] = {
    {"job_guid", &qmk_imap_cfg::job_guid},
    {"server", &qmk_imap_cfg::server},
    {"cfguser", &qmk_imap_cfg::cfguser},
    {"folder", &qmk_imap_cfg::folder},
    {"batch_basename", &qmk_imap_cfg::batch_basename},
    {"move_to_folder", &qmk_imap_cfg::move_to_folder},
};

std::string DataFolder(varn_client& client) { return client.station_config().folders.data; }

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

int qmk_imap_cfg::fromXML(const std::string& key) {
  return CoreGuard("qmk_imap_cfg::fromXML", [&] {
    qmk_recordset rs(client_);
    rs.add_param("name", key);
    if (!rs.do_select("SELECT * FROM qmv_imap_cfgs WHERE name = :name")) throw std::runtime_error(rs.last_error());
    // An unknown name gives 0 and leaves the record as it was.
    if (rs.is_eof()) return 0;
    // Opened before any member is assigned, so a password that cannot be opened does not leave the
    // record half loaded.
    std::optional<std::string> opened = CoreSeal::Open(DataFolder(client_), rs.get_val_string("password_sealed"));
    if (!opened) throw std::runtime_error("the password of IMAP configuration " + key + " cannot be opened");
    for (const TextField& field : kTextFields) this->*field.member = rs.get_val_string(field.column);
    // atoi gives 0 for a text that does not start with a number, so such a column sets 0 and does
    // not keep the member's default, such as 300 for check_interval.
    for (const IntField& field : kIntFields) this->*field.member = std::atoi(rs.get_val_string(field.column).c_str());
    password = *opened;
    name = key;
    return 1;
  });
}

int qmk_imap_cfg::toXml(const std::string& key) {
  return CoreGuard("qmk_imap_cfg::toXml", [&] {
    if (key.empty()) throw std::runtime_error("an IMAP configuration needs a name");
    // Sealed before the statement is built, so no row is written when the key file is unavailable.
    std::optional<std::string> sealed = CoreSeal::Seal(DataFolder(client_), password);
    if (!sealed) throw std::runtime_error("the installation's key file cannot be read or made");
    // Each column goes into this list and is also added as a parameter of the same name; the two
    // must grow together. The key is passed to Upsert on its own.
    std::vector<std::string> values{"password_sealed"};
    qmk_recordset rs(client_);
    rs.add_param("name", key);
    rs.add_param("password_sealed", *sealed);
    for (const TextField& field : kTextFields) {
      values.push_back(field.column);
      rs.add_param(field.column, this->*field.member);
    }
    for (const IntField& field : kIntFields) {
      values.push_back(field.column);
      rs.add_param(field.column, this->*field.member);
    }
    DbLease lease = client_.db();
    rs.execute_or_throw(lease->dialect().Upsert("qmv_imap_cfgs", {"name"}, values));
    // Set only after the statement went through. Storing under a new name does not remove the row
    // of the old one; that takes a call of delete_cfg.
    name = key;
    return 1;
  });
}

int qmk_imap_cfg::get_cfgs(varn_client& client, std::vector<std::string>& names) {
  // Cleared first, so names from an earlier call do not survive a failed query. An empty table
  // still returns 1, with an empty list.
  names.clear();
  return CoreGuard("qmk_imap_cfg::get_cfgs", [&] {
    qmk_recordset rs(client);
    if (!rs.do_select("SELECT name FROM qmv_imap_cfgs ORDER BY name")) throw std::runtime_error(rs.last_error());
    for (; !rs.is_eof(); rs.move_next()) names.push_back(rs.get_val_string("name"));
    return 1;
  });
}

int qmk_imap_cfg::name_exist(varn_client& client, const std::string& name) {
  return CoreGuard("qmk_imap_cfg::name_exist", [&] {
    qmk_recordset rs(client);
    rs.add_param("name", name);
    if (!rs.do_select("SELECT name FROM qmv_imap_cfgs WHERE name = :name")) throw std::runtime_error(rs.last_error());
    return rs.is_eof() ? 0 : 1;
  });
}

int qmk_imap_cfg::delete_cfg(varn_client& client, const std::string& name) {
  return CoreGuard("qmk_imap_cfg::delete_cfg", [&] {
    qmk_recordset rs(client);
    rs.add_param("name", name);
    // Zero means that no row had this name.
    return rs.execute_or_throw("DELETE FROM qmv_imap_cfgs WHERE name = :name") > 0 ? 1 : 0;
  });
}

std::string qmk_imap_cfg::ReplaceVarnVars(const std::string& text, const std::string& from,
                                          const std::string& to) const {
  std::string result = text;
  // The sender and recipient texts go in last, so they are not searched for the three
  // configuration placeholders. Other placeholders stay: with the user "scan",
  // "%imap_cfguser%_%job_batch_counter%" becomes "scan_%job_batch_counter%".
  ReplaceAll(result, "%imap_cfgname%", name);
  ReplaceAll(result, "%imap_folder%", folder);
  ReplaceAll(result, "%imap_cfguser%", cfguser);
  ReplaceAll(result, "%imap_from%", from);
  ReplaceAll(result, "%imap_to%", to);
  return result;
}
