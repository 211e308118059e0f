#pragma once
// A test hook of the servers: with the environment variable `variable` set to "<step>:<n>",
// the process kills itself with SIGKILL the n-th time it reaches `step`, as a crash at that
// point would end it, so that tests can restart a server killed anywhere along a batch's road.
// Without the variable nothing happens.

void KillPoint(const char* variable, const char* step);
