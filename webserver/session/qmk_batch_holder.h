#pragma once
// Finds the live session that has a batch open for editing, by the batch part of the status
// text each session writes into the session table ("<path>|batch=<job>\<batch>").

#include <optional>
#include <string>

class varn_client;

struct qmk_batch_holder {
  std::string session_id;
  std::string user_name;
};

// The first session whose open batch is exactly `batch_key`; nullopt when none holds it.
// Throws DbError (or std::runtime_error) when the table cannot be read.
std::optional<qmk_batch_holder> qmk_find_batch_holder(varn_client& client, const std::string& batch_key);

// The open batch named by a status text; empty when it names none.
std::string qmk_status_batch_key(const std::string& status_text);
