/*
 * Passes the import step's name on to KillPoint, under one variable.
 */
#include "IntakeStep.h"

#include <common/KillPoint.h>

void IntakeStep(const char* step) { KillPoint("VARN_INPUT_KILL_AT", step); }
