/*
 * Edits the XML tree of a table definition in memory: Load fills the tree, the edit methods change
 * it, and apart from Remove nothing reaches the disk until Save. The class stores no node handles;
 * each edit finds its nodes again through Grid, Fields and Column. Edges are absolute page
 * positions, while `header` is a height measured down from `top`. Columns are numbered by their
 * order in the file, and an inner edge is written to both neighbours, so columns that touch keep
 * touching.
 */
#include "XgridDefinitionEditor.h"

#include <core/files/AtomicFile.h>
#include <core/files/Cqel_xmlutils.h>
#include <core/xls/Cxaccfield.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <vector>

bool XgridDefinitionEditor::Load(const std::string& path, std::string& error) {
  error.clear();
  path_ = path;
  document_.reset();
  std::error_code missing;
  // The error_code overload keeps a failed file query from throwing. The tree was reset above, so
  // a missing file leaves an empty definition and nothing of the one loaded before.
  if (!std::filesystem::is_regular_file(path, missing)) return true;
  const pugi::xml_parse_result parsed = document_.load_file(path.c_str());
  if (parsed) return true;
  error = "capture-table definition " + path + ": " + parsed.description();
  // A failed parse can leave part of the tree behind; it is dropped so that no edit works on half
  // a table.
  document_.reset();
  return false;
}

bool XgridDefinitionEditor::Save(std::string& error) {
  error.clear();
  try {
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
    // The whole text is built in memory first, so the file is replaced in one step. Exceptions
    // from creating the folder or writing end up in `error`.
    std::ostringstream text;
    document_.save(text, "  ");
    WriteFileAtomically(path_, text.str());
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

bool XgridDefinitionEditor::Remove(std::string& error) {
  error.clear();
  std::error_code failed;
  // Removing a file that does not exist is no error here, so it counts as success. On a real
  // failure the tree stays as it was; path_ stays in both cases, so a later Save writes to the
  // same place.
  std::filesystem::remove(path_, failed);
  if (failed) {
    error = "capture-table definition " + path_ + ": " + failed.message();
    return false;
  }
  document_.reset();
  return true;
}

// Finds the first xaccgrid at any depth. Without one the node is null, and pugixml answers null
// children and empty attributes for it, which lets callers chain calls without checking.
pugi::xml_node XgridDefinitionEditor::Grid() const { return document_.select_node("//xaccgrid").node(); }

pugi::xml_node XgridDefinitionEditor::Fields() const { return Grid().child("xaccfields"); }

// A missing edge reads as 0, so an element without coordinates has no area and does not count as a
// table.
bool XgridDefinitionEditor::HasTable() const {
  const pugi::xml_node grid = Grid();
  return grid && Number(grid, "right") > Number(grid, "left") && Number(grid, "bottom") > Number(grid, "top");
}

int XgridDefinitionEditor::ColumnCount() const {
  int count = 0;
  for (pugi::xml_node field = Fields().child("xaccfield"); field; field = field.next_sibling("xaccfield")) ++count;
  return count;
}

// Walks the siblings on each call, so an index is good only until a column is added or removed. A
// negative or too large index gives a null node.
pugi::xml_node XgridDefinitionEditor::Column(int column) const {
  int index = 0;
  for (pugi::xml_node field = Fields().child("xaccfield"); field; field = field.next_sibling("xaccfield"), ++index)
    if (index == column) return field;
  return {};
}

float XgridDefinitionEditor::Number(pugi::xml_node node, const char* name) const {
  return node.attribute(name).as_float();
}

// Values are stored with two decimals, so a later Number returns the rounded figure: 12.3456 is
// read back as 12.35.
void XgridDefinitionEditor::Set(pugi::xml_node node, const char* name, float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) attribute = node.append_attribute(name);
  attribute = text;
}

// Starts at the count plus one and goes on past names in use. With "Columna 1" and "Columna 3"
// left after a deletion, the count gives 3, which is taken, so the result is "Columna 4".
std::string XgridDefinitionEditor::NewColumnName() const {
  std::set<std::string> names;
  for (pugi::xml_node field = Fields().child("xaccfield"); field; field = field.next_sibling("xaccfield"))
    names.insert(field.attribute("name").as_string());
  for (int n = ColumnCount() + 1;; ++n) {
    const std::string name = "Columna " + std::to_string(n);
    if (!names.count(name)) return name;
  }
}

// The position of the element in the file is the column's index, so a split has to insert right
// after its source. A null `after` puts the column at the end.
void XgridDefinitionEditor::AddColumn(pugi::xml_node after, const std::string& name, float left, float right) {
  pugi::xml_node fields = Fields();
  pugi::xml_node field = after ? fields.insert_child_after("xaccfield", after) : fields.append_child("xaccfield");
  field.append_attribute("name") = name.c_str();
  field.append_attribute("type") = "string";
  Set(field, "left", left);
  Set(field, "right", right);
}

void XgridDefinitionEditor::Create(float left, float top, float width, float height) {
  pugi::xml_node grid = Grid();
  if (!grid) grid = document_.append_child("xaccgrid");
  if (!grid.child("xaccfields")) grid.append_child("xaccfields");
  // The old edges and had_table must be read before the Set calls below overwrite them.
  const float old_left = Number(grid, "left"), old_width = Number(grid, "right") - old_left;
  const bool had_table = HasTable() && ColumnCount() > 0;
  // Written only when absent, so a rule already in the file survives a new area.
  if (!grid.attribute("page_rule")) grid.append_attribute("page_rule") = 3;
  Set(grid, "left", left);
  Set(grid, "top", top);
  Set(grid, "right", left + width);
  Set(grid, "bottom", top + height);
  // The header takes a quarter of the height, at most 8 mm: a height of 20 gives 5, a height of
  // 100 gives 8.
  Set(grid, "header", std::min(8.0f, height / 4));
  // An area without columns, or columns without an area, cannot be scaled, so leftovers are
  // removed and one full-width column is made.
  if (!had_table) {
    while (pugi::xml_node field = Fields().child("xaccfield")) Fields().remove_child(field);
    AddColumn({}, NewColumnName(), left, left + width);
    return;
  }
  // Maps an old position to the same fraction of the new width. had_table guarantees that
  // old_width is above zero. For a table moved from left 10, width 100 to left 20, width 50, an
  // edge at 60 lands on 20 + 50 / 100 * 50 = 45.
  const auto place = [&](float x) { return left + (x - old_left) / old_width * width; };
  for (pugi::xml_node field = Fields().child("xaccfield"); field; field = field.next_sibling("xaccfield")) {
    Set(field, "left", place(Number(field, "left")));
    Set(field, "right", place(Number(field, "right")));
  }
}

bool XgridDefinitionEditor::Move(float left, float top) {
  if (!HasTable()) return false;
  pugi::xml_node grid = Grid();
  // Both offsets are taken before any edge changes. The header needs no shift, being relative to
  // the top.
  const float dx = left - Number(grid, "left"), dy = top - Number(grid, "top");
  for (const char* name : {"left", "right"}) Set(grid, name, Number(grid, name) + dx);
  for (const char* name : {"top", "bottom"}) Set(grid, name, Number(grid, name) + dy);
  for (pugi::xml_node field = Fields().child("xaccfield"); field; field = field.next_sibling("xaccfield"))
    for (const char* name : {"left", "right"}) Set(field, name, Number(field, name) + dx);
  return true;
}

bool XgridDefinitionEditor::MoveHeader(float y) {
  if (!HasTable()) return false;
  pugi::xml_node grid = Grid();
  const float top = Number(grid, "top"), bottom = Number(grid, "bottom");
  // Turns the page position into a height and leaves kMinimum for the rows. With top 10 and bottom
  // 50, y = 60 is held at 39.
  Set(grid, "header", std::clamp(y - top, 0.0f, std::max(0.0f, bottom - top - kMinimum)));
  return true;
}

bool XgridDefinitionEditor::MoveFoot(float y) {
  if (!HasTable()) return false;
  pugi::xml_node grid = Grid();
  // With top 10 and header 8, the bottom cannot rise above 19.
  Set(grid, "bottom", std::max(y, Number(grid, "top") + Number(grid, "header") + kMinimum));
  return true;
}

bool XgridDefinitionEditor::MoveTop(float y) {
  if (!HasTable()) return false;
  pugi::xml_node grid = Grid();
  // The header keeps its height and moves with the top, so the room left for rows is what limits
  // the move.
  Set(grid, "top", std::min(y, Number(grid, "bottom") - Number(grid, "header") - kMinimum));
  return true;
}

bool XgridDefinitionEditor::MoveLeft(float x) {
  if (!HasTable() || ColumnCount() == 0) return false;
  pugi::xml_node grid = Grid(), first = Column(0);
  // Only the first column gives way; its left edge and the table's are written with one value so
  // that they stay equal.
  const float left = std::min(x, Number(first, "right") - kMinimum);
  Set(grid, "left", left);
  Set(first, "left", left);
  return true;
}

bool XgridDefinitionEditor::MoveRight(float x) {
  if (!HasTable() || ColumnCount() == 0) return false;
  pugi::xml_node grid = Grid(), last = Column(ColumnCount() - 1);
  const float right = std::max(x, Number(last, "left") + kMinimum);
  Set(grid, "right", right);
  Set(last, "right", right);
  return true;
}

bool XgridDefinitionEditor::MoveColumnEdge(int column, float x) {
  // The last column has no right neighbour: its edge is the table's own.
  if (column == ColumnCount() - 1) return MoveRight(x);
  pugi::xml_node field = Column(column), next = Column(column + 1);
  if (!field || !next) return false;
  // Both columns keep at least kMinimum. For columns 10 to 30 and 30 to 50, the shared edge stays
  // between 11 and 49.
  const float edge = std::clamp(x, Number(field, "left") + kMinimum, Number(next, "right") - kMinimum);
  Set(field, "right", edge);
  Set(next, "left", edge);
  return true;
}

bool XgridDefinitionEditor::SplitColumn(int column, float x) {
  pugi::xml_node field = Column(column);
  if (!field) return false;
  const float left = Number(field, "left"), right = Number(field, "right");
  // Refuses a cut that would leave either part under kMinimum, so a column narrower than 2 mm
  // cannot be split. Splitting 10 to 40 at 25 gives 10 to 25 and 25 to 40.
  if (x < left + kMinimum || x > right - kMinimum) return false;
  Set(field, "right", x);
  AddColumn(field, NewColumnName(), x, right);
  return true;
}

bool XgridDefinitionEditor::DeleteColumn(int column) {
  pugi::xml_node field = Column(column);
  if (!field || ColumnCount() < 2) return false;
  // The neighbour takes over the outer edge before the node is removed, since `field` cannot be
  // read afterwards. The table's own edges stay put.
  if (column > 0)
    Set(Column(column - 1), "right", Number(field, "right"));
  else
    Set(Column(1), "left", Number(field, "left"));
  Fields().remove_child(field);
  return true;
}

// Both edges count as inside and the first match wins, so a position on a shared edge belongs to
// the column that comes first.
int XgridDefinitionEditor::ColumnAt(float x) const {
  int index = 0;
  for (pugi::xml_node field = Fields().child("xaccfield"); field; field = field.next_sibling("xaccfield"), ++index)
    if (x >= Number(field, "left") && x <= Number(field, "right")) return index;
  return -1;
}

namespace {

void SetText(pugi::xml_node node, const char* name, const std::string& value) {
  pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) attribute = node.append_attribute(name);
  attribute = value.c_str();
}

}  // namespace

std::string XgridDefinitionEditor::TableText(const char* name) const { return Grid().attribute(name).as_string(); }

bool XgridDefinitionEditor::SetTableText(const char* name, const std::string& value) {
  pugi::xml_node grid = Grid();
  if (!grid) return false;
  SetText(grid, name, value);
  return true;
}

std::string XgridDefinitionEditor::ColumnText(int column, const char* name) const {
  return Column(column).attribute(name).as_string();
}

bool XgridDefinitionEditor::SetColumnText(int column, const char* name, const std::string& value) {
  pugi::xml_node field = Column(column);
  if (!field) return false;
  SetText(field, name, value);
  return true;
}

// Uses the same indent as Save, so the text equals what Save would write for the present tree.
std::string XgridDefinitionEditor::TableXml() const {
  std::ostringstream text;
  document_.save(text, "  ");
  return text.str();
}

// Builds new objects on each call, and the caller owns them.
std::vector<std::unique_ptr<Cxaccfield>> XgridDefinitionEditor::ColumnFields() const {
  std::vector<std::unique_ptr<Cxaccfield>> fields;
  const Cqel_xmlutils reader;
  for (pugi::xml_node field = Fields().child("xaccfield"); field; field = field.next_sibling("xaccfield")) {
    fields.push_back(std::make_unique<Cxaccfield>());
    fields.back()->fromXmlNode(reader, field);
  }
  return fields;
}
