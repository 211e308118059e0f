#pragma once
// Reads an .xlsx (Open XML) workbook: the package's relationships lead from the workbook part
// to its sheets, shared strings and styles; the active sheet's cells of every type are read
// with their cached values (formulas are never evaluated).

#include "WorkbookContent.h"

#include <string>

// Throws WorkbookError naming the fault: not a zip archive, a missing or damaged part, a part
// over the package limits, XML that is not well-formed or declares a document type, a cell
// that names a shared string the workbook does not have.
WorkbookContent ReadXlsxWorkbook(const std::string& path);
