#pragma once
// The handle of one slot's connection, as Wt's Signals::connection: it breaks the
// connection by hand and tells whether it still holds, which it no longer does once the
// object the slot tracks is destroyed.

#include <boost/signals2/connection.hpp>

#include <utility>

namespace webui {

class SignalConnection : public boost::signals2::connection {
 public:
  SignalConnection() = default;
  SignalConnection(boost::signals2::connection connection)  // NOLINT: what Signals2 hands back
      : boost::signals2::connection(std::move(connection)) {}

  bool isConnected() const { return connected(); }
};

namespace Signals {
using connection = SignalConnection;  // Wt's spelling
}  // namespace Signals

}  // namespace webui
