#pragma once
// The messages that each mail-import configuration has taken into a batch, by mailbox folder,
// UIDVALIDITY and UID (table qmv_imap_imported): a message found there is not imported again,
// whatever its flags on the server.

#include <cstdint>
#include <string>

class varn_client;

struct ImapMessageKey {
  std::string cfg_name;
  std::string folder;
  uint32_t uidvalidity = 0;
  uint32_t uid = 0;
};

namespace qmk_imap_imported {

// 1 when the message is recorded, 0 when not, -1 when the table cannot be read.
int is_imported(varn_client& client, const ImapMessageKey& key);
// Nonzero when the message is recorded (also when it already was).
int record(varn_client& client, const ImapMessageKey& key, const std::string& batch_id);

}  // namespace qmk_imap_imported
