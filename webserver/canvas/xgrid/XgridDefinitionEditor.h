#pragma once
// The definition file of one capture table as the module edits it: the table's area, its
// header band and its columns (millimetres on the page). The file is edited in place, so
// attributes that other settings keep in it (a column's type, default, expressions) stay;
// Save writes it atomically.

#include <core/ocr/XgridDefinition.h>

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

class Cxaccfield;

class XgridDefinitionEditor {
 public:
  // Reads the file; a missing one gives a definition without a table. False (and `error`)
  // when the file exists but is not well-formed XML: nothing is then changed or saved.
  bool Load(const std::string& path, std::string& error);
  // Writes the definition to its file, creating the folders; false and `error` on failure.
  bool Save(std::string& error);
  // Deletes the file; the definition has no table afterwards.
  bool Remove(std::string& error);

  const std::string& path() const { return path_; }
  bool HasTable() const;
  XgridTable Table() const { return XgridDefinition::FromDocument(document_); }
  int ColumnCount() const;

  // A new area for the table. An existing table keeps its columns, laid out again over the
  // new width in the same proportions; a new one gets one column over the whole width.
  void Create(float left, float top, float width, float height);
  // The table moved so that its top left corner is at (left, top), size and columns kept.
  bool Move(float left, float top);
  // Edges: each keeps at least kMinimum between the edges it moves and the others.
  bool MoveHeader(float y);
  bool MoveFoot(float y);
  bool MoveTop(float y);
  bool MoveLeft(float x);
  bool MoveRight(float x);
  // The right edge of column `column` (0-based), which is the next column's left edge.
  bool MoveColumnEdge(int column, float x);
  // Splits the column at x: the part right of x becomes a new column named "Columna <n>".
  bool SplitColumn(int column, float x);
  // Removes a column; its width goes to the column on its left (the first column's to the
  // next). The last remaining column is not removed.
  bool DeleteColumn(int column);
  // The column holding x, or -1.
  int ColumnAt(float x) const;
  // The element of column `column` (0-based), empty when there is none: the column settings
  // other screens keep are read and written on it.
  pugi::xml_node Column(int column) const;

  // A text attribute of the table's element, or of a column's (0-based); empty when missing.
  // Setting one on a definition without a table, or on a missing column, does nothing.
  std::string TableText(const char* name) const;
  bool SetTableText(const char* name, const std::string& value);
  std::string ColumnText(int column, const char* name) const;
  bool SetColumnText(int column, const char* name, const std::string& value);
  // The table's element and everything in it, as the text of a definition file.
  std::string TableXml() const;
  // The table's field of each column, in column order.
  std::vector<std::unique_ptr<Cxaccfield>> ColumnFields() const;

  static constexpr float kMinimum = 1.0f;  // millimetres

 private:
  pugi::xml_node Grid() const;
  pugi::xml_node Fields() const;
  float Number(pugi::xml_node node, const char* name) const;
  void Set(pugi::xml_node node, const char* name, float value);
  std::string NewColumnName() const;
  void AddColumn(pugi::xml_node after, const std::string& name, float left, float right);

  std::string path_;
  pugi::xml_document document_;
};
