#pragma once
// The stacks of the strands' fibers. Each has a guard page below it, so that a handler that
// overflows its stack faults, as it did on a thread of its own, instead of writing over the
// heap. A worker thread keeps the stacks of the fibers that ended on it for the next ones,
// so that starting a fiber does not map and unmap memory every time.

#include <boost/context/stack_context.hpp>

#include <cstddef>

namespace webui {

class FiberStacks {
 public:
  static constexpr std::size_t kKeptPerThread = 16;

  explicit FiberStacks(std::size_t size) : size_(size) {}

  // Boost.Context's stack allocator interface.
  boost::context::stack_context allocate();
  void deallocate(boost::context::stack_context& stack) noexcept;

 private:
  std::size_t size_;
};

}  // namespace webui
