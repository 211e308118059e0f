/*
 * Keeps a count per thread that travels with a fiber: TakeForSwitch runs before the fiber leaves
 * its thread, and RestoreAfterSwitch hands the returned count to the thread that resumes it.
 */
#include "SuspendHolds.h"

#include <atomic>
#include <iostream>

namespace SuspendHolds {
namespace {

thread_local int tlsHeld = 0;
std::atomic<long> reported{0};

}  // namespace

void Add() { ++tlsHeld; }

void Remove() { --tlsHeld; }

int Count() { return tlsHeld; }

int TakeForSwitch(const char* where) {
  const int held = tlsHeld;
  tlsHeld = 0;
  if (held > 0) {
    // Relaxed order is enough, as this counter guards no other data.
    reported.fetch_add(1, std::memory_order_relaxed);
    std::cerr << where << ": a fiber is switched out while it holds " << held
              << " pooled database connection(s); other pages may wait for them\n";
  }
  return held;
}

void RestoreAfterSwitch(int count) { tlsHeld += count; }

long Reported() { return reported.load(std::memory_order_relaxed); }

}  // namespace SuspendHolds
