#pragma once
// Reads an .xls (BIFF) workbook through FreeXL. FreeXL gives typed cells but no number formats
// and no active sheet: numbers have the general format, FreeXL's dates, date-times and times
// become day numbers with the built-in formats 14, 22 and 21, and the first worksheet is the
// active one.

#include "WorkbookContent.h"

#include <string>

// Throws WorkbookError with FreeXL's reason when the file cannot be read.
WorkbookContent ReadBiffWorkbook(const std::string& path);
