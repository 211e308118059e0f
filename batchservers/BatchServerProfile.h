#pragma once
// What tells the three batch servers apart: one row per program of a table (names, status
// port, page title, the loop's first counter, the status page's stop action).

#include <string>

enum class BatchServerKind { Input, Processing, Output };

struct BatchServerProfile {
  BatchServerKind kind;
  const char* build_name;  // the program file's name: trace files, service name, log folder
  int default_port;        // of the status page
  const char* title;       // of the status page
  int initial_pass_counter;
  int toolbar_separators;    // after the service name
  bool has_stop_button;      // input server: "Stop" on the toolbar
  bool has_closeserver;      // output server: "/closeserver"
  bool own_page_client;      // every status page gets a core client of its own
  bool newline_after_start;  // "Starting service … as …" ends with a line break
};

const BatchServerProfile& ProfileOf(BatchServerKind kind);
