#pragma once
// The temporary files that a killed run of a program left in the folders of the batches it had
// checked out: an atomic write names its temporary "<file>.tmp<process id>_<n>", and a run
// killed between writing and renaming leaves it there for good.

#include <string>

class varn_client;

// Removes, before this program's check-outs of its gone runs are released (BatchLock::
// ReleaseLeftovers), the temporary files of those runs' processes in the folders of the
// batches they held: nothing of a live run, another host or another program. How many went.
int RemoveLeftoverTemporaries(varn_client& client);

// True when `name` is a temporary file of the process `pid`.
bool IsTemporaryOf(const std::string& name, const std::string& pid);
