#pragma once
// Readies the libraries the core shares between threads, once per process before the
// first client works.

class _varn_core_init {
 public:
  // Nonzero when the core can work (libsodium ready); safe to call again from any thread.
  static int initvarncore();
};
