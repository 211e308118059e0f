#pragma once
// The source files that an import has taken into a batch, recorded in the batch (property
// "intake_files") by the same save that holds their pages. A server killed before it moved
// them to the archive finds them at its next start: a recorded file still in place (same
// size and modification time) is already in the batch and is archived, never imported again.

#include <string>
#include <vector>

class C_Varnex_Batch;

struct IntakeSource {
  std::string path;
  long long size = -1;
  long long mtime_ns = 0;

  static IntakeSource Of(const std::string& path);
  bool StillInPlace() const;
};

void AddIntakeRecord(C_Varnex_Batch& batch, const IntakeSource& source);
// Drops the record, and the input module that C_Varnex_Batch::InputStart noted with it.
void ClearIntakeRecord(C_Varnex_Batch& batch);
// True for a record that an input module's import (a hot-folder task) left.
bool IsInputModuleIntake(C_Varnex_Batch& batch);
std::vector<IntakeSource> ReadIntakeRecord(C_Varnex_Batch& batch);
