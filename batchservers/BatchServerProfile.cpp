#include "BatchServerProfile.h"

namespace {

// The counters all exceed 500, so every server runs its first pass on its first turn.
constexpr BatchServerProfile kProfiles[] = {
    {BatchServerKind::Input, "varn_input_server", 9007, "Varnex Input Server", 500001, 1, true, false, false, false},
    {BatchServerKind::Processing, "varn_proc_server", 9008, "Varnex PROC Server", 5001, 2, false, false, true, true},
    {BatchServerKind::Output, "varn_out_server", 9009, "Varnex OUTPUT Server", 600, 2, false, true, true, true},
};

}  // namespace

const BatchServerProfile& ProfileOf(BatchServerKind kind) {
  for (const BatchServerProfile& profile : kProfiles)
    if (profile.kind == kind) return profile;
  return kProfiles[0];
}
