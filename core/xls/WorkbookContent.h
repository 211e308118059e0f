#pragma once
// What a reader takes from a workbook file: the sheet names, which one is active, that sheet's
// cells, the custom number formats and the date system.

#include "XlsSheet.h"

#include <map>
#include <string>
#include <vector>

struct WorkbookContent {
  std::vector<std::string> sheet_names;
  int active_sheet = 0;
  XlsSheet sheet;                             // the active sheet
  std::map<int, std::string> custom_formats;  // number-format id → format text
  bool date1904 = false;
};
