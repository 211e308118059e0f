#pragma once
// The check-out of a batch between sessions and servers: one row in qmv_batch_locks per
// batch, keyed "job folder\batch folder", naming the owner (a client's lock id), the user,
// the server and the time. Taking it is one conditional INSERT, so of two clients asking at
// once exactly one gets it.

#include <optional>
#include <string>
#include <vector>

class varn_client;

class BatchLock {
 public:
  struct Holder {
    std::string owner, user_id, server, locked_at;
  };

  static std::string Key(const std::string& job_folder, const std::string& batch_folder);
  // True when the client now holds the lock (also when it held it already).
  static bool Take(varn_client& client, const std::string& key, const std::string& batch_id,
                   const std::string& server = "");
  static void Release(varn_client& client, const std::string& key);
  // Renews the time of the client's own lock and records the batch's id in it; false when
  // the client no longer holds it.
  static bool Touch(varn_client& client, const std::string& key, const std::string& batch_id);
  static std::optional<Holder> Find(varn_client& client, const std::string& key);

  // At the start of a program: releases the check-outs that its earlier runs on this host
  // left (a killed server), never those of another host, another program or a live run.
  // Returns how many were released.
  static int ReleaseLeftovers(varn_client& client);
};
