#pragma once
// Base of the kit's exceptions, as Wt's WException.

#include <stdexcept>
#include <string>

namespace webui {

class WException : public std::runtime_error {
 public:
  explicit WException(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace webui
