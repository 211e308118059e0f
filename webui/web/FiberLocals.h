#pragma once
// The values that say which strand, application and session under construction the
// calling code belongs to. Outside strands they are per thread; a strand's fiber may
// resume on another worker thread, so the strand restores them on every switch into its
// fiber and saves them on every switch out.

namespace webui {

class Session;
class Strand;
class WApplication;

struct FiberLocals {
  Strand* strand = nullptr;
  WApplication* application = nullptr;
  Session* constructing = nullptr;
};

// Never inlined nor analysed across calls, and read afresh at every use, never kept by reference: after a fiber
// resumes on another thread, an address the compiler kept from before the switch would
// still point at the old thread's copy.
[[gnu::noipa]] FiberLocals& fiberLocals();

}  // namespace webui
