#pragma once
// Registers the job pages of this folder with the job page table (the output page).
void RegisterDoctypesPages();
