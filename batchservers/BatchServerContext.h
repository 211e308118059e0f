#pragma once
// What a batch server decides once at start and passes down to its loop, its passes and its
// status pages: the program's profile and options, names and folders, the stop event, the
// process's core client and system user.

#include "BatchServerOptions.h"
#include "BatchServerProfile.h"
#include "C_My_vnclient.h"

#include <core/users/qmv_user.h>
#include <platform/ManualResetEvent.h>

#include <chrono>
#include <string>

struct BatchServerContext {
  explicit BatchServerContext(const BatchServerProfile& server_profile) : profile(server_profile) {}

  const BatchServerProfile& profile;
  BatchServerOptions options;
  std::string service_name;
  std::string file_version;
  std::string program_folder;  // with a trailing separator
  std::string docroot;
  // The length of one turn of the run loop; tests shorten it (VARN_BATCH_TURN_MS).
  std::chrono::milliseconds turn{10};
  // Set by the stop control, "/closeserver" or "Stop"; ends the loop after the current pass.
  platform::ManualResetEvent stop_event;
  // The program's exit code once the loop has ended in order: 1 after the input server's
  // self-lock.
  int exit_code = 0;
  C_My_vnclient client;
  qmv_user system_user{client};

  // Shows the text through the process's client: console and activity list.
  void Show(const std::string& text) { client.AddStatusText(text, 0, 0); }
};
