#pragma once
// Settings that libraries read once when they load, before main runs (OpenMP reads
// OMP_THREAD_LIMIT so): a program that needs one starts itself again with it.

namespace platform {

// When the environment variable `name` is not `value`, sets it and replaces the process with
// a new run of the same program and arguments (the process id stays). Returns only when the
// variable already had the value, or when the new run could not be started (the program
// then goes on with what it has).
void RestartWithEnvironment(const char* name, const char* value, char* argv[]);

}  // namespace platform
