#pragma once
// The floor under the kit's event path: a bare Boost.Beast server in a child process, with
// as many I/O threads as the kit's (one event loop per thread, connections dealt in turn),
// that reads each request whole and writes one reply fixed at start. Given the head fields
// and body of a real event reply, it shows what the same traffic costs with no kit on top.

#include "BenchServer.h"

#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct BareReply {
  std::vector<std::pair<std::string, std::string>> fields;
  std::string body;
};

// Forks the server on 127.0.0.1 (port 0) answering every request with `reply`; the port is 0
// when it did not start. Stop it with stopServer().
ServerChild startBareServer(const BareReply& reply);

// The fields and body of a response, as the bare server's reply (Beast sets the length).
inline BareReply bareReplyOf(const http::response<http::string_body>& response) {
  BareReply reply;
  for (const auto& field : response)
    if (field.name() != http::field::content_length && field.name() != http::field::connection)
      reply.fields.emplace_back(std::string(field.name_string()), std::string(field.value()));
  reply.body = response.body();
  return reply;
}

}  // namespace bench
