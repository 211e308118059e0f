#pragma once
// One mail-import configuration: an IMAP mailbox of a job, how often it is read and what
// becomes of each message. Stored by its unique name (over all jobs) in qmv_imap_cfgs; the
// password is kept sealed with the installation's key (CoreSeal) in its own column and is
// never part of a text that is logged or shown.

#include <string>
#include <vector>

class varn_client;

class qmk_imap_cfg {
 public:
  explicit qmk_imap_cfg(varn_client& client) : client_(client) {}

  // Nonzero when the named configuration was loaded into this record.
  int fromXML(const std::string& name);
  // Nonzero when this record was stored under the name (a new one, or replacing it).
  int toXml(const std::string& name);

  // Every configuration's name, in name order.
  static int get_cfgs(varn_client& client, std::vector<std::string>& names);
  static int name_exist(varn_client& client, const std::string& name);
  static int delete_cfg(varn_client& client, const std::string& name);

  // The text with "%imap_cfgname%", "%imap_folder%", "%imap_cfguser%", "%imap_from%" and
  // "%imap_to%" replaced.
  std::string ReplaceVarnVars(const std::string& text, const std::string& from, const std::string& to) const;

  std::string name;  // the key it was loaded by or stored under
  std::string job_guid;
  std::string server;
  int port = 143;
  std::string cfguser;
  std::string password;  // in the clear only in memory
  std::string folder = "INBOX";
  int use_ssl = 0;
  int use_starttls = 0;
  int ssl_protocol = 0;
  int autoset_port_ssl = 0;
  int check_interval = 300;
  int max_messages = -1;
  std::string batch_basename = "MailBatch_%job_batch_counter%";
  int active = 1;
  int delete_after_import = 1;
  int mark_as_read = 1;
  std::string move_to_folder;
  int error_to_sender = 1;
  int body_as_page = 1;
  int attachments_as_one_doc = 1;
  int sender_is_owner = 1;

 private:
  varn_client& client_;
};
