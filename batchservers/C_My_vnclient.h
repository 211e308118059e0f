#pragma once
// The batch servers' core client: every status text the core or a server shows goes to the
// console and to the server's activity list; all other host callbacks keep the core's.

#include <core/client/varn_client.h>

class C_My_vnclient : public varn_client {
 public:
  // Position and total are not shown.
  void AddStatusText(const std::string& text, int position, int total) override;
};
