#pragma once
// "Sleeping Service" after a pass: shown, and traced under the worker's method name.

struct BatchServerContext;

void ShowSleeping(BatchServerContext& context);
