#pragma once
// A test hook of the imports: VARN_INPUT_KILL_AT="<step>:<n>" kills the process with SIGKILL
// the n-th time it reaches the step ("added", "saved", "moved", "mail" after an attachment added), so that tests can
// restart a server killed at any point of an import. Without the variable nothing happens.

void IntakeStep(const char* step);
