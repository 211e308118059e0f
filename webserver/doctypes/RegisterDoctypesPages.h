#pragma once
// Registers the job pages of this folder with the job page table (the output page, the document types page, the
// spreadsheet types page and the master keys page).
void RegisterDoctypesPages();
