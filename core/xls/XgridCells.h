#pragma once
// How the cells of a capture table's data file are shown, and the zone a capture-table module
// gives for a cell.

#include <optional>
#include <string>

// A stored value read as a number as C reads one: leading blanks, a sign, the longest number
// at the start; 0 when the text does not start with one.
double XgridNumber(const std::string& value);

// The shown text of a stored value by the cell's type: "amount" with two decimals ("12.5" →
// "12.50", not a number → "0.00"); "date" from YYYYMMDD by the date pattern ("dd/MM/yyyy"),
// empty when empty or not a date; any other type unchanged.
std::string XgridShownValue(const std::string& type, const std::string& value, const std::string& date_pattern);

// A "balance" column is balanced when the value of its last row is 0.
bool XgridBalanced(const std::string& last_row_value);

// A cell's zone as a module answers a cell selection: "reszone,<page>,<left>,<top>,<right>,
// <bottom>" (page of the document, image pixels). A number missing from the answer reads as
// 0; an answer that does not start with "reszone" gives none.
struct XgridZone {
  int page = 0, left = 0, top = 0, right = 0, bottom = 0;
};
std::optional<XgridZone> ParseXgridZone(const std::string& reply);
