/*
 * Reads a workbook in an order set by what each step needs. The workbook part gives the sheet
 * names and the active tab, and its relationships give the names of the other parts. Styles and
 * shared strings are loaded before the cells, because a cell names both by index. SheetParser then
 * walks the active sheet's rows and adds each cell to the XlsSheet. Damage that would lose or
 * misplace a cell's value throws WorkbookError, while a bad style index or active tab falls back
 * to 0.
 */
#include "XlsxReader.h"

#include "WorkbookError.h"
#include "ZipPackage.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstring>
#include <map>
#include <vector>

namespace {

// parse_ws_pcdata_single keeps text made only of blanks when it is its element's sole content;
// without it a cell text of one space would come out empty. parse_doctype makes a document type
// show up as a node, which Parse needs in order to reject it; by default pugixml skips it
// silently.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_doctype;

// One part's XML; the document parses the part's bytes in place, so it keeps them.
struct XmlPart {
  // Names and values in the document point into these bytes, so they must not be changed, moved or
  // freed while any node is in use. Declared first, they are destroyed after the document.
  std::string bytes;
  pugi::xml_document document;
};

// Element and attribute names compare by their local part: producers may write any prefix
// for the spreadsheet namespaces ("x:row").
const char* LocalName(const char* name) {
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : name;
}

// Text nodes have an empty name, so they match no element name, and loops over children can skip
// them with this test alone.
bool Is(const pugi::xml_node& node, const char* local) { return std::strcmp(LocalName(node.name()), local) == 0; }

// Gives a null node when there is no such child. A null node has no children or attributes, so
// calls can be chained without a test between them.
pugi::xml_node Child(const pugi::xml_node& node, const char* local) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element && Is(child, local)) return child;
  return {};
}

// The relationship id attribute is in the relationships namespace ("r:id").
pugi::xml_attribute RelationshipId(const pugi::xml_node& node) {
  for (pugi::xml_attribute attribute : node.attributes())
    if (std::strchr(attribute.name(), ':') && std::strcmp(LocalName(attribute.name()), "id") == 0) return attribute;
  return {};
}

std::string TextOf(const pugi::xml_node& node) {
  std::string text;
  // A text may be split over several nodes, for example around a CDATA section, so all the pieces
  // are joined.
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
  return text;
}

void Parse(const std::string& name, XmlPart& part) {
  pugi::xml_parse_result result =
      part.document.load_buffer_inplace(part.bytes.data(), part.bytes.size(), kParseOptions, pugi::encoding_auto);
  if (!result)
    throw WorkbookError("The workbook part \"" + name + "\" is not well-formed XML: " + result.description() +
                        " at offset " + std::to_string(result.offset));
  // A document type stands at the top level, beside the root element, so the direct children are
  // enough to look through.
  for (pugi::xml_node node = part.document.first_child(); node; node = node.next_sibling())
    if (node.type() == pugi::node_doctype)
      throw WorkbookError("The workbook part \"" + name + "\" declares a document type, which workbooks never do");
}

// Null stands for an optional part that the package lacks.
std::unique_ptr<XmlPart> ReadPart(ZipPackage& package, const std::string& name, bool required) {
  std::optional<std::string> bytes = required ? package.ReadRequired(name) : package.Read(name);
  if (!bytes) return nullptr;
  auto part = std::make_unique<XmlPart>();
  // The bytes go to their final place on the heap before parsing. Moving them afterwards could
  // leave the document pointing at the old buffer, as short strings are stored inside the string
  // object.
  part->bytes = std::move(*bytes);
  Parse(name, *part);
  return part;
}

// The text must be a number from end to end: "12" gives 12, while "12a", " 12", an empty text and
// a value too large for int give the fallback.
int ToInt(const char* text, int fallback) {
  int value = fallback;
  const char* end = text + std::strlen(text);
  auto result = std::from_chars(text, end, value);
  return result.ec == std::errc() && result.ptr == end ? value : fallback;
}

// A target of a relationship resolved against the folder of the part that names it.
std::string ResolveTarget(const std::string& source, const std::string& target) {
  // A leading slash means the target starts at the package root. Part names here carry no leading
  // slash, so it is dropped.
  if (!target.empty() && target[0] == '/') return target.substr(1);
  // For a source without a slash, rfind gives npos, and adding 1 wraps to 0, so the folder is
  // empty. From "xl/workbook.xml", the target "../docs/a.xml" becomes "xl/../docs/a.xml" and then
  // "docs/a.xml".
  std::string folder = source.substr(0, source.rfind('/') + 1);
  std::string path = folder + target;
  std::vector<std::string> kept;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string piece = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // A ".." with nothing left to remove is ignored, so a target can't climb above the package
    // root.
    if (piece == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (!piece.empty() && piece != ".") {
      kept.push_back(piece);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string resolved;
  for (const std::string& piece : kept) resolved += (resolved.empty() ? "" : "/") + piece;
  return resolved;
}

struct Relationship {
  std::string type;
  std::string target;  // resolved part name
};

// The relationships of a part, by id; a package without them gives none.
std::map<std::string, Relationship> ReadRelationships(ZipPackage& package, const std::string& source) {
  // The relationships of "xl/workbook.xml" are in "xl/_rels/workbook.xml.rels": same folder, then
  // "_rels/", then the file name with ".rels" added.
  std::string folder = source.substr(0, source.rfind('/') + 1);
  std::string file = source.substr(source.rfind('/') + 1);
  std::map<std::string, Relationship> relationships;
  std::unique_ptr<XmlPart> part = ReadPart(package, folder + "_rels/" + file + ".rels", false);
  if (!part) return relationships;
  for (pugi::xml_node node : Child(part->document, "Relationships").children()) {
    // An external target is an address outside the package, not a part name, so resolving it
    // against the folder would make no sense.
    if (!Is(node, "Relationship") || std::strcmp(node.attribute("TargetMode").as_string(), "External") == 0) continue;
    relationships[node.attribute("Id").as_string()] = {node.attribute("Type").as_string(),
                                                       ResolveTarget(source, node.attribute("Target").as_string())};
  }
  return relationships;
}

bool EndsWith(const std::string& text, const char* end) {
  std::size_t length = std::strlen(end);
  return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

// The first relationship whose type ends with `kind` ("/styles"), or "" when none.
std::string TargetOfType(const std::map<std::string, Relationship>& relationships, const char* kind) {
  // The map runs in the order of the ids as text, so with two matches "rId10" comes before "rId2".
  // Only the end of the type is compared, because the transitional and strict forms of the format
  // use different namespace addresses before it.
  for (const auto& [id, relationship] : relationships)
    if (EndsWith(relationship.type, kind)) return relationship.target;
  return "";
}

// The number-format id of each cell style (the "s" index of a cell), and the custom formats.
struct Styles {
  std::vector<int> cell_formats;
};

// Without a styles part the list stays empty, and FormatOf then gives 0 for every cell.
Styles ReadStyles(const XmlPart* part, std::map<int, std::string>& custom_formats) {
  Styles styles;
  if (!part) return styles;
  pugi::xml_node sheet = Child(part->document, "styleSheet");
  for (pugi::xml_node format : Child(sheet, "numFmts").children())
    if (Is(format, "numFmt"))
      custom_formats[format.attribute("numFmtId").as_int()] = format.attribute("formatCode").as_string();
  // A cell's "s" value is a position in this list, so each xf must add exactly one entry, even one
  // without a numFmtId, which counts as 0.
  for (pugi::xml_node xf : Child(sheet, "cellXfs").children())
    if (Is(xf, "xf")) styles.cell_formats.push_back(xf.attribute("numFmtId").as_int());
  return styles;
}

// A shared string is plain ("<t>") or rich text whose runs ("<r><t>") are joined; phonetic
// hints ("<rPh>") are not part of the text.
std::string RichText(const pugi::xml_node& item) {
  std::string text;
  for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
    if (Is(child, "t"))
      text += TextOf(child);
    else if (Is(child, "r"))
      text += TextOf(Child(child, "t"));
  }
  return text;
}

void ReadSharedStrings(const XmlPart* part, std::vector<std::string>& texts) {
  if (!part) return;
  // Cells name these texts by position, so an empty item is added too; leaving it out would shift
  // all later texts.
  for (pugi::xml_node item : Child(part->document, "sst").children())
    if (Is(item, "si")) texts.push_back(RichText(item));
}

std::string ColumnName(int column) {
  std::string name;
  // Letters count from 1 and there is no zero digit, hence the subtraction in each step. Column 27
  // becomes 28: 27 % 26 = 1 gives "B", then 27 / 26 = 1 gives "A" in front, so "AB". Column 25
  // gives "Z".
  for (++column; column > 0; column = (column - 1) / 26) name.insert(name.begin(), char('A' + (column - 1) % 26));
  return name;
}

// Reads the cells of one sheet part into the sheet.
class SheetParser {
 public:
  SheetParser(XlsSheet& sheet, const Styles& styles, std::size_t shared_strings)
      : sheet_(sheet), styles_(styles), shared_strings_(shared_strings) {}

  void Parse(const pugi::xml_node& worksheet) {
    int row = -1;
    for (pugi::xml_node node = Child(worksheet, "sheetData").first_child(); node; node = node.next_sibling()) {
      if (!Is(node, "row")) continue;
      pugi::xml_attribute number = node.attribute("r");
      // A row without a number follows the one before it. An unreadable number reads as 0 and
      // becomes -1, which the range test refuses.
      row = number ? number.as_int() - 1 : row + 1;
      if (row < 0 || row >= XlsSheet::kMaxRows) throw Damaged("a row number out of range");
      ParseRow(node, row);
    }
    // Rows and cells may arrive out of order or twice; lookups in the sheet work only after this
    // call.
    sheet_.Finish();
  }

 private:
  // A cell's attributes, found in one pass over them (sheets hold millions of cells).
  struct CellAttributes {
    const char* reference = nullptr;
    // A cell without a "t" attribute is a number. The pointers lead into the sheet part's bytes
    // and last only as long as that part.
    const char* type = "n";
    const char* style = nullptr;
  };

  static CellAttributes AttributesOf(const pugi::xml_node& cell) {
    CellAttributes found;
    for (pugi::xml_attribute attribute = cell.first_attribute(); attribute; attribute = attribute.next_attribute()) {
      const char* name = attribute.name();
      // Only names of exactly one letter go on, so a longer one that starts with r, t or s is not
      // mistaken for one of the three.
      if (name[0] == '\0' || name[1] != '\0') continue;
      if (name[0] == 'r') found.reference = attribute.value();
      if (name[0] == 't') found.type = attribute.value();
      if (name[0] == 's') found.style = attribute.value();
    }
    return found;
  }

  void ParseRow(const pugi::xml_node& node, int row) {
    int column = -1;
    for (pugi::xml_node cell = node.first_child(); cell; cell = cell.next_sibling()) {
      if (!Is(cell, "c")) continue;
      CellAttributes attributes = AttributesOf(cell);
      // A cell without a reference takes the column after the previous cell, or column 0 at the
      // start of a row.
      column = attributes.reference ? ColumnOf(attributes.reference, row) : column + 1;
      if (column >= XlsSheet::kMaxColumns) throw Damaged("a column out of range");
      ParseCell(cell, attributes, row, column);
    }
  }

  // The column of a reference such as "AB12"; its row must be the row's.
  int ColumnOf(const char* reference, int row) {
    int column = 0;
    const char* at = reference;
    // Letters are digits of base 26 that count from 1: "AB12" gives 1, then 1 * 26 + 2 = 28, so
    // column 27. Stopping once the value exceeds kMaxColumns keeps a long run of letters from
    // overflowing; the letters left over then fail the row test below. "XFE1" passes here as
    // column 16384 and is refused in ParseRow.
    for (; *at >= 'A' && *at <= 'Z' && column <= XlsSheet::kMaxColumns; ++at) column = column * 26 + (*at - 'A' + 1);
    // The fallback -1 can't equal row + 1, which is at least 1, so a missing or unreadable row
    // part fails as well. Lower-case letters and "$" are refused too.
    if (at == reference || ToInt(at, -1) != row + 1)
      throw Damaged("the cell reference \"" + std::string(reference) + "\"");
    return column - 1;
  }

  // A missing, unreadable or too large style index gives the general format, 0, and the cell's
  // value is still read.
  int FormatOf(const char* style) const {
    if (!style) return 0;
    int index = ToInt(style, -1);
    return index >= 0 && static_cast<std::size_t>(index) < styles_.cell_formats.size() ? styles_.cell_formats[index]
                                                                                       : 0;
  }

  void ParseCell(const pugi::xml_node& cell, const CellAttributes& attributes, int row, int column) {
    const char* type = attributes.type;
    int format = FormatOf(attributes.style);
    pugi::xml_node value = Child(cell, "v");
    // Tested before the missing value, because an inline text is held in "is" and not in "v"; the
    // other way round it would be read as blank.
    if (std::strcmp(type, "inlineStr") == 0) {
      sheet_.AddText(row, column, XlsCellType::String, RichText(Child(cell, "is")), format);
    } else if (!value) {
      sheet_.AddBlank(row, column, format);  // styled, or a formula without a cached value
    } else if (std::strcmp(type, "s") == 0) {
      AddShared(value, row, column, format);
    } else if (std::strcmp(type, "n") == 0) {
      sheet_.AddNumber(row, column, Number(value, row, column), format);
    } else if (std::strcmp(type, "b") == 0) {
      sheet_.AddText(row, column, XlsCellType::Boolean, TextOf(value) == "1" ? "TRUE" : "FALSE", format);
    } else if (std::strcmp(type, "e") == 0) {
      sheet_.AddText(row, column, XlsCellType::Error, TextOf(value), format);
    } else if (std::strcmp(type, "str") == 0 || std::strcmp(type, "d") == 0) {
      // A date written as text ("d") stays a text, so XlsWorkbook::isDateCell is false for it
      // whatever its format.
      sheet_.AddText(row, column, XlsCellType::String, TextOf(value), format);
    } else {
      throw Damaged("cell " + ColumnName(column) + std::to_string(row + 1) + " of an unknown type \"" + type + "\"");
    }
  }

  void AddShared(const pugi::xml_node& value, int row, int column, int format) {
    long long index = ToInt(value.child_value(), -1);
    // The sheet uses the index later without checking it, so a bad one has to stop here. An
    // unreadable index arrives as -1.
    if (index < 0 || static_cast<std::size_t>(index) >= shared_strings_)
      throw WorkbookError("Cell " + ColumnName(column) + std::to_string(row + 1) + " of sheet \"" + sheet_.name() +
                          "\" names shared string " + value.child_value() + ", but the workbook has " +
                          std::to_string(shared_strings_));
    sheet_.AddTextIndex(row, column, static_cast<std::uint32_t>(index), format);
  }

  double Number(const pugi::xml_node& value, int row, int column) const {
    const char* text = value.child_value();
    const char* end = text + std::strlen(text);
    double number = 0;
    // from_chars ignores the locale, so the decimal sign is a point everywhere. The whole value
    // must be used up: "1.5" and "1E+20" pass, while an empty value, "1,5" and the overflowing
    // "1E999" are refused.
    auto result = std::from_chars(text, end, number);
    if (result.ec != std::errc() || result.ptr != end)
      throw Damaged("cell " + ColumnName(column) + std::to_string(row + 1) + " holding \"" + text + "\" as a number");
    return number;
  }

  // Builds the error but does not throw it, so callers must write throw in front.
  WorkbookError Damaged(const std::string& what) const {
    return WorkbookError("Sheet \"" + sheet_.name() + "\" is damaged: " + what);
  }

  XlsSheet& sheet_;
  // Held by reference, so the styles must outlive the parser.
  const Styles& styles_;
  // The count from before the first cell. AddText appends to the same table while cells are read,
  // so its current size would let a bad index reach another cell's text.
  std::size_t shared_strings_;
};

struct SheetEntry {
  std::string name;
  std::string relationship;
};

// The workbook part: its sheets in tab order, the active tab and the date system.
std::vector<SheetEntry> ReadWorkbookPart(const XmlPart& part, WorkbookContent& content) {
  pugi::xml_node workbook = Child(part.document, "workbook");
  if (!workbook) throw WorkbookError("The workbook part has no workbook");
  std::string date1904 = Child(workbook, "workbookPr").attribute("date1904").as_string();
  // A missing attribute reads as an empty text and so selects the 1900 date system.
  content.date1904 = date1904 == "1" || date1904 == "true";
  std::vector<SheetEntry> sheets;
  for (pugi::xml_node sheet : Child(workbook, "sheets").children())
    if (Is(sheet, "sheet")) sheets.push_back({sheet.attribute("name").as_string(), RelationshipId(sheet).as_string()});
  if (sheets.empty()) throw WorkbookError("The workbook has no sheets");
  int active = Child(Child(workbook, "bookViews"), "workbookView").attribute("activeTab").as_int(0);
  // A tab index outside the list falls back to the first sheet: with three sheets, 3 becomes 0.
  // The list is known not to be empty here, so active_sheet can index both it and sheet_names.
  content.active_sheet = active >= 0 && static_cast<std::size_t>(active) < sheets.size() ? active : 0;
  for (const SheetEntry& sheet : sheets) content.sheet_names.push_back(sheet.name);
  return sheets;
}

std::string WorkbookPartName(ZipPackage& package) {
  std::string name = TargetOfType(ReadRelationships(package, "_rels/.rels"), "/officeDocument");
  return name.empty() ? "xl/workbook.xml" : name;
}

}  // namespace

WorkbookContent ReadXlsxWorkbook(const std::string& path) {
  ZipPackage package(path);
  std::string workbook_name = WorkbookPartName(package);
  WorkbookContent content;
  std::vector<SheetEntry> sheets = ReadWorkbookPart(*ReadPart(package, workbook_name, true), content);
  std::map<std::string, Relationship> relationships = ReadRelationships(package, workbook_name);

  std::string styles_name = TargetOfType(relationships, "/styles");
  // The temporary part lives until the end of this statement, long enough for ReadStyles, which
  // copies what it keeps.
  Styles styles =
      ReadStyles(styles_name.empty() ? nullptr : ReadPart(package, styles_name, true).get(), content.custom_formats);
  const SheetEntry& active = sheets[content.active_sheet];
  // Must come before the shared strings are read: they go into this sheet's own text table, and
  // assigning a new sheet afterwards would discard them.
  content.sheet = XlsSheet(active.name);
  std::string strings_name = TargetOfType(relationships, "/sharedStrings");
  // The part can be freed right away, since the texts were copied. A workbook without this part
  // has a count of 0, so any cell that names a shared string is then an error.
  if (!strings_name.empty()) ReadSharedStrings(ReadPart(package, strings_name, true).get(), content.sheet.texts());

  // The sheet's place comes from its relationship id and not from its tab position, as part names
  // need not follow the tab order.
  auto sheet_relationship = relationships.find(active.relationship);
  if (sheet_relationship == relationships.end())
    throw WorkbookError("The workbook does not say where sheet \"" + active.name + "\" is");
  // Kept in a variable because the parser reads nodes and attribute texts straight from this
  // part's bytes.
  std::unique_ptr<XmlPart> sheet_part = ReadPart(package, sheet_relationship->second.target, true);
  // The count is taken here, after the shared strings and before any cell. A part without a
  // worksheet element gives a sheet with no cells.
  SheetParser(content.sheet, styles, content.sheet.texts().size()).Parse(Child(sheet_part->document, "worksheet"));
  return content;
}
