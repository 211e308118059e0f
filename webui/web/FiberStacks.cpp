#include "FiberStacks.h"

#include <boost/context/protected_fixedsize_stack.hpp>

#include <vector>

namespace webui {
namespace {

namespace context = boost::context;

// A stack and the size it was asked for; kept until the thread ends.
struct Kept {
  std::size_t size;
  context::stack_context stack;
};

struct ThreadStacks {
  std::vector<Kept> kept;
  ~ThreadStacks() {
    for (Kept& each : kept) context::protected_fixedsize_stack(each.size).deallocate(each.stack);
  }
};

thread_local ThreadStacks tlsStacks;

}  // namespace

context::stack_context FiberStacks::allocate() {
  std::vector<Kept>& kept = tlsStacks.kept;
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    if (it->size != size_) continue;
    context::stack_context stack = it->stack;
    kept.erase(std::next(it).base());
    return stack;
  }
  return context::protected_fixedsize_stack(size_).allocate();
}

void FiberStacks::deallocate(context::stack_context& stack) noexcept {
  std::vector<Kept>& kept = tlsStacks.kept;
  if (kept.size() < kKeptPerThread) {
    try {
      kept.push_back({size_, stack});
      return;
    } catch (...) {
      // Without room to keep it the stack is unmapped at once.
    }
  }
  context::protected_fixedsize_stack(size_).deallocate(stack);
}

}  // namespace webui
