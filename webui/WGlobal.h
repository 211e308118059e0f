#pragma once
// Enumerations shared by widgets and item models, with Wt's names.

namespace webui {

enum class Orientation { Horizontal = 1, Vertical = 2 };
inline Orientation operator|(Orientation a, Orientation b) {
  return static_cast<Orientation>(static_cast<int>(a) | static_cast<int>(b));
}

// Horizontal (Left, Right, Center, Justify) and vertical (Top, Middle, Bottom) alignment.
enum class AlignmentFlag {
  Left = 0x1,
  Right = 0x2,
  Center = 0x4,
  Justify = 0x8,
  Top = 0x80,
  Middle = 0x100,
  Bottom = 0x200,
};

// Sides of a box, combined as WFlags<Side>; AllSides is all four (WFlags.h).
enum class Side {
  None = 0x0,
  Top = 0x1,
  Bottom = 0x2,
  Left = 0x4,
  Right = 0x8,
  CenterX = 0x10,
  CenterY = 0x20,
};

enum class CheckState { Unchecked, PartiallyChecked, Checked };
enum class SortOrder { Ascending, Descending };
// How an item view scrolls to an index (as Wt's ScrollHint).
enum class ScrollHint { EnsureVisible, PositionAtTop };
// How clicks select the rows or nodes of an item view.
enum class SelectionMode { None, Single, Extended };

// What the user may do with an item.
enum class ItemFlag {
  Selectable = 0x1,
  Editable = 0x2,
  UserCheckable = 0x4,
  DragEnabled = 0x8,
  DropEnabled = 0x10,
  Tristate = 0x20,
  XHTMLText = 0x40,
};

// What starts the editing of an item view's editable cell, as Wt's EditTrigger.
enum class EditTrigger {
  None = 0x0,
  SingleClicked = 0x1,    // a click on the cell
  DoubleClicked = 0x2,    // a double click on the cell
  SelectedClicked = 0x4,  // a click on a cell of a row that was selected before the click
};

// Roles under which a model keeps an item's data; user roles start at User.
struct ItemDataRole {
  static constexpr int Display = 0;
  static constexpr int Decoration = 1;  // icon URL
  static constexpr int Edit = 2;
  static constexpr int StyleClass = 3;
  static constexpr int CheckState = 4;
  static constexpr int ToolTip = 5;
  static constexpr int Link = 6;
  static constexpr int User = 32;
};

}  // namespace webui
