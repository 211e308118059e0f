#pragma once
// The cell editor of an editable capture-table column: a line edit with the cell's text
// selected, closed with a save by Enter or by leaving it and without by Escape. It fills the
// session's cell-edit record when it opens, and turns Up, Down, Ctrl+Left, Ctrl+Right and Tab
// into moves: a changed text is committed first (the reload moves on), an unchanged one asks
// the panel to move at once.

#include <webui/Signal.h>
#include <webui/WItemDelegate.h>

#include <string>

namespace webui {
class WKeyEvent;
class WLineEdit;
}  // namespace webui

class varn_xgrid_Edit_Delegate : public webui::WItemDelegate {
 public:
  varn_xgrid_Edit_Delegate();
  ~varn_xgrid_Edit_Delegate() override;

  std::unique_ptr<webui::WWidget> createEditor(const webui::WModelIndex& index) const override;
  std::any editState(webui::WWidget* editor, const webui::WModelIndex& index) const override;
  // Puts a text state into the editor.
  void setEditState(webui::WWidget* editor, const std::any& state) const;
  // Asks the view to close the editor (storing its text when `save`), then tells the panel.
  void doCloseEditor(webui::WWidget* editor, bool save) const;
  void handle_KeyWentDown(webui::WLineEdit* editor, const webui::WKeyEvent& event) const;

  // True while one of its signals is being emitted: the panel may replace its delegates from
  // the slots of those signals, so it keeps a busy one alive until later.
  bool busy() const { return busy_ > 0; }

  // The cells' text format; the panel gives "%s".
  void setTextFormat(const std::string& format) { text_format_ = format; }

  // (delegate, row, column, direction 0 left, 1 right, 2 up, 3 down): move without a change.
  mutable webui::Signal<varn_xgrid_Edit_Delegate*, int, int, int> moveRequested;
  // (row key, item id, text): an editor opened on a cell.
  mutable webui::Signal<int, int, std::string> editStarted;
  // (save): an editor closed.
  mutable webui::Signal<bool> editorClosed;

 private:
  struct Busy {
    explicit Busy(const varn_xgrid_Edit_Delegate& delegate) : busy(delegate.busy_) { ++busy; }
    ~Busy() { --busy; }
    int& busy;
  };

  std::string text_format_ = "%s";
  mutable int busy_ = 0;
};
