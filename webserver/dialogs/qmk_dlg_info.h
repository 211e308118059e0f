#pragma once
// A large modal dialog that shows a long text (XML, a log) in a text area, one tag a line.

#include <webui/WDialog.h>

#include <string>

class qmk_dlg_info : public webui::WDialog {
 public:
  explicit qmk_dlg_info(const std::string& title);

  // Runs the dialog modally; true only when it ended accepted (its own button rejects).
  bool ShowDialog(const std::string& text);

  // Every ">" ends a line (CR LF), except where a closing tag follows.
  static std::string PrepareText(const std::string& text);
};
