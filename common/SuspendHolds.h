#pragma once
// Things a strand's fiber must not hold while it is switched out, such as a pooled database
// connection: a fiber that waits for the browser while holding one keeps it from every other
// page. Each holder counts itself on the thread that holds it; the fiber switch takes the
// count along with the fiber and reports a switch that finds it above zero.

namespace SuspendHolds {

// Out of line and never analysed across calls: a fiber may resume on another thread, so the
// thread's count is found afresh at every call.
[[gnu::noipa]] void Add();
[[gnu::noipa]] void Remove();
// What the calling thread (or the fiber running on it) holds now.
[[gnu::noipa]] int Count();

// For the fiber switch: the count of the fiber being switched out, leaving the thread at zero;
// a count above zero is reported on the error output and counted in Reported().
[[gnu::noipa]] int TakeForSwitch(const char* where);
// Gives a resumed fiber its count back on the thread it now runs on.
[[gnu::noipa]] void RestoreAfterSwitch(int count);
// How many switches found something held, over the whole process.
long Reported();

}  // namespace SuspendHolds
