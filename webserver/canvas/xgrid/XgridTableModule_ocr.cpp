// A column's advanced OCR: the switch, the settings kept on the column's element, the crops of
// its cells on the page shown (as drawn and fitted to their text), and the per-document-type
// overrides of the column's settings.

#include "XgridTableModule.h"

#include <core/batch/varn_item.h>
#include <core/files/AtomicFile.h>
#include <core/files/Cqel_xmlutils.h>
#include <core/image/PageImage.h>
#include <core/image/ZoneTreatment.h>
#include <core/job/C_Varnex_Shared_Type_DataField.h>
#include <core/ocr/varn_HOCR.h>
#include <core/ocr/varn_field_proc.h>
#include <core/ocr/varn_zone_reader.h>

#include <common/GuidString.h>

#include <opencv2/imgproc.hpp>

#include <pugixml.hpp>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

// Keeps each column's OCR settings on its element in the definition and uses them to read cells
// again from image crops. Settings travel from the element into a column record when it is loaded,
// and from all records back when they are stored, after which the definition is saved. Cropping
// takes the row boxes for top and bottom and the column's edges for left and right, cut to the
// page image. The overrides per document type stay out of the definition, in a file of their own
// beside the job's.
constexpr const char* kOcrElement = "ocr";

// The OCR settings as attributes of the column's "ocr" element.
struct OcrAttribute {
  const char* name;
  // A pointer to a member lets reading and writing walk one table. It fits text fields only, so
  // the integer negativeformat is handled apart.
  std::string C_Varnex_OCRAreaInfo::*field;
};
// One line here both reads and writes a setting. The names are those in saved definitions, so
// renaming one would lose its stored values.
const OcrAttribute kOcrAttributes[] = {
    {"charset", &C_Varnex_OCRAreaInfo::charset},
    {"davezar", &C_Varnex_OCRAreaInfo::davezar},
    {"searchmask", &C_Varnex_OCRAreaInfo::searchmask},
    {"regexp", &C_Varnex_OCRAreaInfo::regexp},
    {"captureline", &C_Varnex_OCRAreaInfo::captureline},
    {"removestring", &C_Varnex_OCRAreaInfo::removestring},
    {"dateformat", &C_Varnex_OCRAreaInfo::dateformat},
    {"decimalseparator", &C_Varnex_OCRAreaInfo::decimalseparator},
    {"allowspaces", &C_Varnex_OCRAreaInfo::allowspaces},
    {"allowcr", &C_Varnex_OCRAreaInfo::allowcr},
    {"checkmethod", &C_Varnex_OCRAreaInfo::checkmethod},
    {"triggerlevel", &C_Varnex_OCRAreaInfo::triggerlevel},
    {"checktrue", &C_Varnex_OCRAreaInfo::checktrue},
    {"checkfalse", &C_Varnex_OCRAreaInfo::checkfalse},
    {"engine", &C_Varnex_OCRAreaInfo::engine},
    {"adjust_to_text", &C_Varnex_OCRAreaInfo::adjust_to_text},
    {"threshold_mode", &C_Varnex_OCRAreaInfo::threshold_mode},
    {"noise_treatment", &C_Varnex_OCRAreaInfo::noise_treatment},
    {"dilate_level", &C_Varnex_OCRAreaInfo::dilate_level},
    {"erode_level", &C_Varnex_OCRAreaInfo::erode_level},
};

void ReadOcr(pugi::xml_node element, C_Varnex_OCRAreaInfo& ocr) {
  // Reset first, so a setting the element lacks falls back to its default instead of keeping the
  // record's earlier value.
  ocr = C_Varnex_OCRAreaInfo{};
  if (!element) return;
  for (const OcrAttribute& a : kOcrAttributes)
    if (pugi::xml_attribute attribute = element.attribute(a.name)) ocr.*a.field = attribute.value();
  ocr.negativeformat = element.attribute("negativeformat").as_int(0);
}

void WriteOcr(pugi::xml_node column, const C_Varnex_OCRAreaInfo& ocr) {
  // The element is built anew because append_attribute does not look for an existing name;
  // appending to the old one would double each attribute.
  column.remove_child(kOcrElement);
  pugi::xml_node element = column.append_child(kOcrElement);
  for (const OcrAttribute& a : kOcrAttributes) element.append_attribute(a.name).set_value((ocr.*a.field).c_str());
  element.append_attribute("negativeformat").set_value(ocr.negativeformat);
}

void SetAttribute(pugi::xml_node node, const char* name, const std::string& value) {
  pugi::xml_attribute attribute = node.attribute(name);
  // Appended only when missing, for the same reason: a second append would leave two attributes of
  // one name.
  if (!attribute) attribute = node.append_attribute(name);
  attribute.set_value(value.c_str());
}

int Pixel(float millimetres, double dpi) { return static_cast<int>(std::lround(millimetres * dpi / 25.4)); }

std::string RectText(const cv::Rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
         std::to_string(r.height);
}

cv::Mat GreyPage(const std::string& path) {
  cv::Mat image = LoadPageImage(path);
  // An empty image is passed through, since cvtColor throws on one; the caller tests for it.
  if (!image.empty() && image.channels() != 1) cv::cvtColor(image, image, cv::COLOR_BGR2GRAY);
  return image;
}

// The override of (type, column, key) in the overrides file.
pugi::xml_node FindOverride(const pugi::xml_document& overrides, const std::string& type, const std::string& column,
                            const std::string& key) {
  // All three keys must match exactly, and the first match wins. Without the root element the loop
  // has nothing to walk, so a new document simply gives a null node.
  for (pugi::xml_node node : overrides.child("overrides").children("override"))
    if (type == node.attribute("type").value() && column == node.attribute("column").value() &&
        key == node.attribute("key").value())
      return node;
  return {};
}

}  // namespace

void XgridTableModule::LoadColumnSettings(int column, varn_linkmodule_column& record) const {
  const pugi::xml_node element = definition_.Column(column);
  // Starts from fresh settings, so nothing of the record's former column remains. Edits in the
  // record that were not stored are lost here, which is why BuildColumnRecords calls this only for
  // fresh records.
  record.settings = Cxaccfield();
  record.settings.fromXmlNode(Cqel_xmlutils(), element);
  record.advanced_ocr = element.attribute("advanced_ocr").as_int(0) ? 1 : 0;
  ReadOcr(element.child(kOcrElement), record.ocr);
  ReadRowSettings(column, record);
}

unsigned int XgridTableModule::StoreColumnSettings() {
  // Comes before the save and also marks the rows stale if a cutting setting changed. Its result
  // is not needed, as the save below takes place in any case.
  StoreRowSettings();
  for (size_t c = 0; c < column_records_.size(); ++c) {
    pugi::xml_node element = definition_.Column(static_cast<int>(c));
    if (!element) continue;
    const varn_linkmodule_column& record = *column_records_[c];
    record.settings.toXmlNode(element);
    SetAttribute(element, "advanced_ocr", record.advanced_ocr ? "1" : "0");
    WriteOcr(element, record.ocr);
  }
  // Saved even when nothing differs, so a nonzero answer means the definition was written;
  // OnRowsRegen relies on that before it reads again.
  return SaveDefinition(true);
}

unsigned int XgridTableModule::OnColumnAdvancedOcr(varn_linkmodule_action& action) {
  if (IsOtherTable(action) || !LoadDefinition()) return 0;
  const int column = ColumnOfId(action.argument1);
  if (column < 0) return 0;
  // Only the text "1" turns it on. The switch is not among the settings SameRowSettings compares,
  // so changing it does not by itself make the rows stale.
  column_records_[static_cast<size_t>(column)]->advanced_ocr = action.argument2 == "1" ? 1 : 0;
  return StoreColumnSettings();
}

// Argument 1 the column, argument 2 the folder the crops go to (the caller's scratch folder,
// which must exist); the page of the action, else the page shown. Reply list 1 the crops as
// drawn, reply list 2 the same fitted to their text, and the reply text a line per crop with
// both places on the page ("x,y,w,h;x,y,w,h", image pixels).
unsigned int XgridTableModule::OnPrepareColumnCrops(varn_linkmodule_action& action) {
  // Emptied before the checks, so a refused action cannot hand back crops of an earlier one.
  action.reply_items.clear();
  action.reply_items2.clear();
  action.reply.clear();
  if (IsOtherTable(action) || !document_ || !LoadDefinition() || !definition_.HasTable()) return 0;
  const int column = ColumnOfId(action.argument1);
  const std::filesystem::path folder = action.argument2;
  if (column < 0 || folder.empty() || !std::filesystem::is_directory(folder)) return 0;
  // RowBoxes works on page_, so the action's page has to become the page shown before the boxes
  // are asked for.
  if (action.page > 0) SetPageInfo(action.page, page_count_);
  if (page_ < 1 || page_ > document_->get_item_count()) return 0;
  cv::Mat image = LoadPageImage(document_->get_item(page_ - 1)->get_ImageFile());
  if (image.empty()) return 0;
  if (image.channels() != 1) cv::cvtColor(image, image, cv::COLOR_BGR2GRAY);
  const XgridTable table = definition_.Table();
  // The page's own resolution, not the one the viewer gave, because the crops are cut from the
  // page image itself.
  const double dpi = PageDpi(page_);
  const XgridColumn& cells = table.columns[static_cast<size_t>(column)];
  const int left = Pixel(cells.left, dpi), right = Pixel(cells.right, dpi);
  bool read = false;
  std::ostringstream places;
  for (const PageBox& box : RowBoxes(table, dpi, read)) {
    // The intersection keeps the crop inside the image, where cutting would otherwise throw. In an
    // image 1654 wide, a cell from 1600 with width 100 is cut to 54.
    const cv::Rect cell = cv::Rect(left, box.top, right - left, box.Height()) & cv::Rect(0, 0, image.cols, image.rows);
    if (cell.empty()) continue;
    const cv::Rect fitted = FitZoneToInk(image, cell);
    // Numbered by the crops saved so far, not by row, so a skipped cell leaves no gap and crop n
    // is item n of both lists.
    const std::string name = table_id_ + "_" + action.argument1 + "_" + std::to_string(action.reply_items.size() + 1);
    const std::string plain = (folder / (name + ".png")).string(), fit = (folder / (name + ".fit.png")).string();
    SavePageImage(image(cell).clone(), plain);
    SavePageImage(image(fitted).clone(), fit);
    action.reply_items.push_back(plain);
    action.reply_items2.push_back(fit);
    // The break goes before each line but the first, so line n of the reply describes crop n and
    // no empty line follows the last.
    places << (action.reply_items.size() > 1 ? "\n" : "") << RectText(cell) << ";" << RectText(fitted);
  }
  action.reply = places.str();
  return 1;
}

void XgridTableModule::ReadAdvancedOcrColumns() {
  std::vector<int> columns;
  for (size_t c = 0; c < column_records_.size(); ++c)
    if (column_records_[c]->advanced_ocr) columns.push_back(static_cast<int>(c));
  // Leaves before the scratch folder is made when no column asks for advanced OCR.
  if (columns.empty() || !document_) return;
  const XgridTable table = definition_.Table();
  // A new GUID gives each reading its own folder, so readings at the same time do not overwrite
  // each other's crops.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("varn_xgrid_" + NewGuidString());
  std::filesystem::create_directories(folder);
  varn_zone_reader reader;
  // Image and words are kept by page number, so a page is loaded once however many rows it has.
  std::map<int, cv::Mat> images;
  std::map<int, varn_HOCR> words;
  bool changed = false;
  for (int r = 0; r < rows_.RowCount(); ++r) {
    const XgridRow& row = rows_.rows()[static_cast<size_t>(r)];
    // A row without a valid page or without height has nothing to crop and keeps its values.
    if (row.page < 1 || row.page > document_->get_item_count() || row.box.bottom <= row.box.top) continue;
    varn_item* page = document_->get_item(row.page - 1);
    if (!images.count(row.page)) {
      images[row.page] = GreyPage(page->get_ImageFile());
      words[row.page].load(page->get_WordsFile(), 1);
    }
    const cv::Mat& image = images[row.page];
    // The empty image stays in the map, so an unreadable page is not loaded again for its next
    // row.
    if (image.empty()) continue;
    const double dpi = PageDpi(row.page);
    for (int c : columns) {
      const XgridColumn& column = table.columns[static_cast<size_t>(c)];
      const C_Varnex_OCRAreaInfo& ocr = column_records_[static_cast<size_t>(c)]->ocr;
      const int left = Pixel(column.left, dpi);
      cv::Rect cell = cv::Rect(left, row.box.top, Pixel(column.right, dpi) - left, row.box.Height()) &
                      cv::Rect(0, 0, image.cols, image.rows);
      if (cell.empty()) continue;
      // The fitted zone replaces the cell, so both the crop and the place handed to the reader
      // follow the text.
      if (ocr.adjust_to_text == "true") cell = FitZoneToInk(image, cell);
      const std::string crop = (folder / (std::to_string(r) + "_" + std::to_string(c) + ".png")).string();
      SavePageImage(image(cell).clone(), crop);
      ZoneReading reading;
      reader.ReadCropFile(varn_field_proc::AsZoneField(ocr), crop, crop + ".p.bmp", &words[row.page], cell, reading);
      // SetValue stands before the `||` so that each cell is written even after one has changed.
      changed = rows_.SetValue(r, c, reading.value, table) || changed;
    }
  }
  std::error_code error;
  // With the error code, files that cannot be removed do not throw and stop the save below.
  std::filesystem::remove_all(folder, error);
  // Saved once after all the cells, and only if one took a new value.
  if (changed) SaveData();
}

std::string XgridTableModule::OverridesFile() const {
  // Built on the job's own definition even when a type has its own, so the overrides of all types
  // share one file: table2.xml would give table2.overrides.xml.
  return std::filesystem::path(DefinitionFile(JobFolder())).replace_extension(".overrides.xml").string();
}

// Arguments: the document type id, the column's name, the setting's key and the text given
// when the type has no override. The override (or that text) in reply text 2, param 1.
unsigned int XgridTableModule::OnGetTypeFieldOverride(varn_linkmodule_action& action) {
  action.param = 0;
  if (JobFolder().empty()) return 0;
  pugi::xml_document overrides;
  // The result is not tested: a file that is missing or does not read leaves no override to find,
  // and the caller's text is returned.
  overrides.load_file(OverridesFile().c_str());
  const pugi::xml_node found = FindOverride(overrides, action.argument1, action.argument2, action.argument3);
  action.reply2 = found ? found.attribute("value").value() : action.argument4;
  action.param = 1;
  return 1;
}

// Arguments: the document type id, the column's name, the setting's key and its new value;
// "<default>" removes the override (the column's own setting holds again).
unsigned int XgridTableModule::OnSetTypeFieldOverride(varn_linkmodule_action& action) {
  if (JobFolder().empty() || action.argument2.empty() || action.argument3.empty()) return 0;
  const std::string path = OverridesFile();
  pugi::xml_document overrides;
  // A missing file is a normal first use, but one that does not read stops the change, since
  // saving would replace all its overrides with this one.
  if (std::filesystem::exists(path) && !overrides.load_file(path.c_str())) {
    Log("the overrides file does not read: " + path);
    return 0;
  }
  pugi::xml_node root = overrides.child("overrides");
  if (!root) root = overrides.append_child("overrides");
  pugi::xml_node found = FindOverride(overrides, action.argument1, action.argument2, action.argument3);
  if (action.argument4 == "<default>") {
    // Removing an override that is not there is no error; the file is written all the same and the
    // answer is 1.
    if (found) root.remove_child(found);
  } else {
    if (!found) {
      found = root.append_child("override");
      // A new override gets the three keys FindOverride compares; an existing one keeps them and
      // only its value changes.
      found.append_attribute("type").set_value(action.argument1.c_str());
      found.append_attribute("column").set_value(action.argument2.c_str());
      found.append_attribute("key").set_value(action.argument3.c_str());
    }
    SetAttribute(found, "value", action.argument4);
  }
  std::ostringstream text;
  overrides.save(text, "  ");
  // The file may be the first thing written in its folder, so the folder is made before the write.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteFileAtomically(path, text.str());
  return 1;
}
