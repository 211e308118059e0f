#pragma once
// The preview of the spreadsheet mapping dialog: the last mapping run's result, one column
// per capture-table column and one row per result row, each value with the icon of its type
// and a cell that did not convert showing its error. Its header clicks (headerClicked) let
// the dialog map a spreadsheet column onto the clicked capture-table column.

#include <core/xls/Cvarn_xls_map_res_buffer.h>
#include <webui/WTableView.h>

#include <memory>

namespace webui {
class WStandardItemModel;
}

class qmk_xgrid_xlspreview : public webui::WTableView {
 public:
  qmk_xgrid_xlspreview();
  ~qmk_xgrid_xlspreview() override;

  void ShowResult(const Cvarn_xls_map_res_buffer& buffer);

 private:
  std::shared_ptr<webui::WStandardItemModel> model_;
};
