/*
 * Checks how a column format string turns into a width and an alignment, and how the selection
 * state stores, replaces and clears its cells. The first test walks a table of formats, the second
 * drives one state object step by step.
 */
#include "scripting_dlg_options.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
  std::string format;
  int width;
  std::string align;
};

TEST(scripting_dlg_options, ColumnFormatsGiveWidthAndAlignment) {
  // The expected width is twice the sz number: 50 gives 100, 7 gives 14. Parts that cannot be used
  // leave 100 and "Left".
  const FormatCase cases[] = {
      {"sz:50|align:Right", 100, "Right"},
      {"align:Center|sz:120", 240, "Center"},
      {"size:50", 100, "Left"},              // unknown key
      {"sz:50:1|align:right", 100, "Left"},  // three parts; words compare with case
      {"sz:abc", 100, "Left"},
      {"", 100, "Left"},
      {"|||", 100, "Left"},
      {"align:Top|sz:7", 14, "Left"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    auto look = scripting_dlg_options::ParseColumnFormat(c.format);
    EXPECT_EQ(look.width, c.width);
    EXPECT_EQ(look.align, c.align);
  }
}

TEST(qmk_seloption_state, CellsByRowAndColumnAndAPrepareEmptiesAll) {
  qmk_seloption_state state;
  state.seloption_rows = {"a", "b"};
  state.SetCell(2, 1, "first column of the second row");
  state.SetCell(2, 1, "replaced");
  state.SetCell(300, 9, "shown by no row");
  // Row first, then column, padded with zeros to eight characters.
  EXPECT_EQ(qmk_seloption_state::CellKey(2, 1), "0000000200000001");
  EXPECT_EQ(state.Cell(2, 1), "replaced");
  EXPECT_EQ(state.Cell(1, 1), "");
  state.seloption_params.emplace_back("p", "v");
  state.Prepare("Título", "texto");
  EXPECT_EQ(state.seloption_title, "Título");
  EXPECT_TRUE(state.seloption_rows.empty());
  EXPECT_TRUE(state.seloption_cells.empty());
  EXPECT_TRUE(state.seloption_params.empty());
}

}  // namespace
