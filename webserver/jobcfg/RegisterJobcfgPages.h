#pragma once

// Registers the job pages of this folder in the job list's page table (once, before serving).
void RegisterJobcfgPages();
