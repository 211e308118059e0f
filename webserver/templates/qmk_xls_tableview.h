#pragma once
// The sheet view of the spreadsheet mapping dialog: opens the document's workbook, keeps it
// open for the core's header detection and mapping runs, and shows its active sheet from the
// header row found on ("ROWID" "%05d", then the columns "A" to "AZ"), each value with the icon
// of its type, so that the user can pick the header row. A workbook that cannot be read leaves
// the reader's message in last_error().

#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>

#include <memory>
#include <string>

class XlsSheet;
class XlsWorkbook;
struct Cvarn_xls_map_res_buffer;

// The sheet view's model: its rows drag as "varn_xls_cell".
class varn_xls_Model : public webui::WStandardItemModel {
 public:
  std::string mimeType() const override { return "varn_xls_cell"; }
};

class qmk_xls_tableview : public webui::WTableView {
 public:
  static constexpr int kSheetColumns = 52;  // A to AZ
  static constexpr int kMaxRows = 100001;

  qmk_xls_tableview();
  ~qmk_xls_tableview() override;

  // (Re)opens the file without showing it: the workbook the next header detection reads.
  void OpenWorkbook(const std::string& path);
  // Reopens the file and shows its active sheet from the buffer's header row on, at most up
  // to sheet row `row_limit` (counted from the first; -1 for none).
  void LoadWorkbook(const std::string& path, const Cvarn_xls_map_res_buffer& buffer, int row_limit);

  // The open workbook (null before the first load or when the file could not be opened).
  const XlsWorkbook* workbook() const { return book_.get(); }
  // The reader's message of the last load that failed; empty after one that succeeded.
  const std::string& last_error() const { return last_error_; }
  const std::string& path() const { return path_; }

  // "A" … "Z", "AA" … "AZ" for sheet columns 0 to 51.
  static std::string ColumnName(int column);

 private:
  void ResetModel();
  void FillRows(const XlsSheet& sheet, int header_row, int row_limit);
  // Fills the row's cells; false when none shows a value.
  bool FillCells(const XlsSheet& sheet, int sheet_row, int model_row);
  std::unique_ptr<webui::WStandardItem> CellItem(const XlsSheet& sheet, int row, int column) const;

  std::string path_;
  std::shared_ptr<varn_xls_Model> model_;
  std::unique_ptr<XlsWorkbook> book_;
  std::string last_error_;
};
