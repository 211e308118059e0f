#pragma once
// The pure rules of reading an area of the page into the workspace: the page rule of a zone
// drawn on a page, the words under an area as one text with their union, the capture kind
// and character set a new zone gets by its field's type, the name of a new trigger and the
// capture-table action of a picking mode.

#include <string>
#include <vector>

namespace qmk_area_rules {

// Where a zone drawn on page P (1-based) of a document of N pages applies: 0 on the first
// page (a one-page document too), 1 on the last, -P on any other.
int ZonePageRule(int page, int count);
// The rule an existing zone or trigger gets: 99999 (any page) and 88888 (first or last) stay.
int KeptPageRule(int current, int page, int count);

// Pixels of a rectangle: left, top, right, bottom.
struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
};
// The words joined by one space each and the union of their boxes ("%d,%d,%d,%d"; a box
// that does not read is left out of the union).
struct AreaWords {
  std::string text;
  PixelRect rect;
};
AreaWords JoinWords(const std::vector<std::string>& texts, const std::vector<std::string>& boxes);
// A rectangle text "%d,%d,%d,%d" ("page:" in front of it too); missing numbers are 0.
PixelRect ParseRect(const std::string& text);
// The page of "%d:%d,%d,%d,%d"; 0 when it has none.
int ParseRectPage(const std::string& text);

// The capture kind ("Davezar") and character set a new zone takes by its user field's type
// code; empty texts leave the setting as it is.
struct CaptureSettings {
  std::string kind;
  std::string charset;
};
CaptureSettings CaptureByFieldType(int type_code);

// The name asked for a new trigger: the translated "OCR Trigger %d" with the size of the list
// it joins plus one.
std::string NewTriggerName(const std::string& format, size_t list_size);

// A zone's linked-trigger list ("|" between names) with `name` appended; false (the list
// unchanged) when the name is in it already.
bool AddLinkedTrigger(std::string& list, const std::string& name);

// The capture-table action that links a table's edge to a trigger picked in mode 8 to 12;
// empty for any other mode.
std::string GridLinkAction(int mouse_mode);

}  // namespace qmk_area_rules
